#pragma once
// A first start that shows the way: on a bank without any assessment, the program offers the
// sample bank shipped with it and says where questions come from.
#include <filesystem>

#include <QtGlobal>

// Asks once whether to import the sample archive (when there is one) into a bank that holds no
// assessment; never again after the teacher said No (remembered per user) or once the bank holds
// an assessment. True when the sample was imported.
bool OfferSampleBank(const std::filesystem::path& sampleArchive);

// The offer's English texts (the window shows their translation).
inline constexpr const char* kSampleBankOffer = QT_TRANSLATE_NOOP(
    "FirstStart",
    "The question bank has no assessment yet. Import the sample assessment to see how Quizloom works?\n\n"
    "Your own questions come from Manage Assessments (Add New Question) or from Import Assessment.");
inline constexpr const char* kSampleBankOfferTitle = QT_TRANSLATE_NOOP("FirstStart", "Import Sample Assessment?");
