#include "store/CataloguePrefetch.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "store/StoreSession.h"

namespace CataloguePrefetch {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// What every other connection has committed to the file changes this number on ours.
std::int32_t DataVersion(StoreConnection& store) { return store.Query(Sql::DataVersion()).Fields(0).AsLong(); }

// The assessment the create window chooses from the list: the remembered one, else the first.
std::int32_t OpeningAssessment(const Catalogue& c) {
    if (c.Assessments.Empty()) return 0;
    if (c.LastAssessmentNum >= 1)
        for (const AssessmentRec& a : c.Assessments)
            if (a.AssessmentNum == c.LastAssessmentNum) return a.AssessmentNum;
    return c.Assessments[1].AssessmentNum;
}

struct Worker {
    std::filesystem::path file;
    std::atomic<bool> stop{false};
    std::thread thread;
    // Written by the thread only; read by the others only after joining it.
    std::optional<Identity> identity;
    std::unique_ptr<StoreConnection> connection;  // kept to ask at hand-over whether the file changed
    std::int32_t dataVersion = 0;
    std::optional<Catalogue> catalogue;

    void Read() noexcept {
        try {
            identity = IdentityOf(file);
            if (!identity) return;
            // Stopping ends the statement that is running.
            auto store = StoreConnection::OpenReadOnly(file, &stop);
            Catalogue c;
            // One snapshot for all the listings; its version is the one the hand-over compares.
            StoreConnection::Transaction snapshot(*store);
            dataVersion = DataVersion(*store);
            modMain::ReadAssessments(*store, c.Assessments);
            c.LastAssessmentNum = modMain::ReadLastAssessment(*store);
            c.AssessmentNum = OpeningAssessment(c);
            if (c.AssessmentNum > 0) {
                modMain::ReadTopics(*store, c.AssessmentNum, c.Topics);
                modMain::ReadSubtopics(*store, c.AssessmentNum, c.Subtopics);
                modMain::ReadQuestions(*store, c.AssessmentNum, c.Questions);
            }
            snapshot.Commit();
            connection = std::move(store);
            catalogue = std::move(c);
        } catch (...) {
            // Whatever went wrong here, the window's own load meets it again and says so.
            connection.reset();
            catalogue.reset();
        }
    }
};

std::unique_ptr<Worker> current;

void Join(Worker& w) noexcept {
    if (w.thread.joinable()) w.thread.join();
}

// A run that leaves through exit() still waits for the thread instead of ending beside it.
struct StopAtExit {
    ~StopAtExit() { Stop(); }
} stopAtExit;

}  // namespace

void Start(const std::filesystem::path& storeFile) noexcept {
    Stop();
    try {
        auto w = std::make_unique<Worker>();
        w->file = storeFile;
        w->thread = std::thread([raw = w.get()] { raw->Read(); });
        current = std::move(w);
    } catch (...) {
        // No thread to read with: the window loads itself.
    }
}

void Wait() noexcept {
    if (current) Join(*current);
}

std::optional<Catalogue> Take() noexcept {
    if (!current) return std::nullopt;
    const std::unique_ptr<Worker> w = std::move(current);
    Join(*w);
    try {
        if (!w->catalogue || !StoreIsOpen()) return std::nullopt;
        StoreConnection& open = Store();
        if (open.Kind() != StoreKind::ProgramFolder || open.Address() != w->file.string()) return std::nullopt;
        if (IdentityOf(w->file) != w->identity || DataVersion(*w->connection) != w->dataVersion) return std::nullopt;
        return std::move(w->catalogue);
    } catch (...) {
        return std::nullopt;
    }
}

void Stop() noexcept {
    if (!current) return;
    current->stop = true;
    Join(*current);
    current.reset();
}

}  // namespace CataloguePrefetch
