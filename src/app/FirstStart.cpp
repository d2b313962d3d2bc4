#include "app/FirstStart.h"

#include "store/BankSummary.h"
#include "platform/Dialogs.h"
#include "exchange/SampleBank.h"
#include "store/UserSettings.h"
#include "platform/Tr.h"

bool OfferSampleBank(const std::filesystem::path& sampleArchive) {
    if (sampleArchive.empty() || UserSettings::SampleBankDeclined()) return false;
    try {
        if (BankSummary::HasAssessment()) return false;
    } catch (const std::exception&) {
        return false;  // a bank that cannot be read gets its own messages from the windows
    }
    const MsgResult answer = Dialogs().MsgBox(Tr::Of("FirstStart", kSampleBankOffer), MsgButtons::YesNo,
                                              Tr::Of("FirstStart", kSampleBankOfferTitle), MsgIcon::Question);
    if (answer != MsgResult::Yes) {
        // Only an explicit No is for good; Escape or the close button leave the offer for next time.
        if (answer != MsgResult::No) return false;
        try {
            UserSettings::SetSampleBankDeclined(true);
        } catch (const std::exception&) {
            // Not remembered: the offer comes again at the next start, which is all it costs.
        }
        return false;
    }
    bool imported = false;
    {
        WaitCursor wait;
        try {
            SampleBank::Import(sampleArchive);
            imported = true;
        } catch (const std::exception&) {
        }
    }
    if (!imported) MsgBox(Tr("FirstStart", "There was an error importing the file."), Tr("FirstStart", "Import Error"));
    return imported;
}
