// One worker thread per read, joined before the next starts (reads are rare: another program's
// change). The rows travel back as a queued call, which Qt drops should this object go first.
#include "explorer/TSessionReader.h"

#include <exception>

#include "platform/registry/Registry.h"
#include "store/SessionCatalog.h"

namespace zel {

TSessionReader::TSessionReader(QObject* parent) : QObject(parent) {}

TSessionReader::~TSessionReader() {
    if (worker_.joinable()) worker_.join();
}

void TSessionReader::read(std::string file, std::string product, std::string version, Done done) {
    Request request{std::move(file), std::move(product), std::move(version), std::move(done)};
    if (running_) {
        waiting_ = std::move(request);
        return;
    }
    start(std::move(request));
}

void TSessionReader::start(Request request) {
    if (worker_.joinable()) worker_.join();
    running_ = true;
    ++started_;
    current_ = std::move(request);
    worker_ = std::thread([this, file = current_->file, product = current_->product,
                           version = current_->version] {
        std::optional<TSessionRows> rows;
        try {
            if (!hive_ || hive_->fileName() != file) hive_ = reg::Hive::open(file);
            rows = listSessions(hive_, product, version);
        } catch (...) {
            rows.reset();
        }
        QMetaObject::invokeMethod(
            this, [this, rows = std::move(rows)]() mutable { arrive(std::move(rows)); },
            Qt::QueuedConnection);
    });
}

void TSessionReader::arrive(std::optional<TSessionRows> rows) {
    std::optional<Request> done = std::move(current_);
    current_.reset();
    if (waiting_) {
        Request next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));  // the rows read are older than what is asked for now
        return;
    }
    running_ = false;
    if (done && done->done) done->done(std::move(rows));
}

}  // namespace zel
