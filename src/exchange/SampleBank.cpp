/*
 * Locates the sample archive and imports it like one a teacher picked: Import unpacks it into a
 * working folder, reads the assessment's name there and hands the folder to cArchiveImport.
 */
#include "exchange/SampleBank.h"

#include <stdexcept>
#include <system_error>

#include "exchange/ArchiveImport.h"
#include "exchange/ExchangeArchive.h"
#include "platform/Paths.h"
#include "exchange/WorkFolder.h"
#include "exchange/cZip.h"

namespace fs = std::filesystem;

namespace SampleBank {

namespace {
// The import window's working folders: a folder left by a killed run of either is cleared by
// the next.
constexpr const char* kWorkTag = "import";

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
}  // namespace

// The first match wins. From "/opt/q/bin" the second candidate is
// "/opt/q/share/quizloom/SampleBank.zip".
fs::path Find(const fs::path& executableFolder) {
    const fs::path candidates[] = {
        executableFolder / kFileName,
        (executableFolder / ".." / "share" / "quizloom" / kFileName).lexically_normal(),
    };
    for (const fs::path& p : candidates)
        if (IsFile(p)) return p;
    return {};
}

std::int32_t Import(const fs::path& archive) {
    cWorkFolder::RemoveAbandoned(Paths::ProgramFolder(), kWorkTag);
    // Declared first and so destroyed last: the folder goes only after the zip and import objects,
    // on a throw too. Both name checks precede ImportAssessment, so a refused name starts no
    // import.
    cWorkFolder work(Paths::ProgramFolder(), kWorkTag);
    cZip zip;
    zip.ZipFileName(archive);
    zip.UnzipToFolder(work.Path());
    const auto name = cArchiveImport::ReadAssessmentInfo(cArchiveImport::ArchiveFile(work.Path(), Exchange::AssessmentInfoFile));
    if (!name || name->empty()) throw std::runtime_error("The sample bank carries no assessment name.");
    if (!cArchiveImport::CheckAssessmentName(*name)) throw std::runtime_error("An assessment is already named " + *name + ".");
    cArchiveImport import;
    return import.ImportAssessment(*name, work.Path());
}

}  // namespace SampleBank
