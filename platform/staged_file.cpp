#include "platform/staged_file.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "platform/gbk_codec.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Distinguishes the temporaries of one process; the process id those of two.
std::atomic<unsigned> temporaryCount{0};

std::string folderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

StagedFile::StagedFile(std::string target) : target_(std::move(target))
{
    const std::filesystem::path path(target_);
    const std::string folder = folderOf(target_);
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = (std::filesystem::path(folder) /
                      ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                       std::to_string(temporaryCount++) + ".part"))
                         .string();
        // Created new and exclusively: a leftover of a crashed writer is never reused.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt > 100)) {
            temporary_.clear();
            throw nq::Error(nq::text(nq::TextId::CannotCreateFile) + " \"" + utf8ToGbk(target_) +
                            "\"");
        }
    }
}

StagedFile::~StagedFile()
{
    if (!committed_)
        discard();
}

void StagedFile::fail(const std::string& what, int error)
{
    discard();
    std::string message = nq::text(nq::TextId::CannotWriteFile) + " \"" + utf8ToGbk(target_) + "\"";
    if (!what.empty())
        message += " (" + what + ")";
    throw nq::Error(message + ": " + std::strerror(error));
}

void StagedFile::write(std::string_view bytes)
{
    if (fd_ < 0)
        throw nq::Error(nq::text(nq::TextId::CannotWriteFile) + " \"" + utf8ToGbk(target_) + "\"");
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("", errno);
        }
        bytes.remove_prefix(size_t(written));
    }
}

void StagedFile::finish()
{
    if (finished_)
        return;
    if (fd_ < 0)
        throw nq::Error(nq::text(nq::TextId::CannotWriteFile) + " \"" + utf8ToGbk(target_) + "\"");
    // On disk before it takes the target's name: a crash after the rename leaves the
    // whole file, never an empty one.
    if (::fsync(fd_) != 0)
        fail("flush", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("close", errno);
    finished_ = true;
}

void StagedFile::commit()
{
    finish();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail("rename", errno);
    committed_ = true;
    const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder); // the rename itself on disk; a folder that cannot sync still holds it
        ::close(folder);
    }
}

void StagedFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty() && !committed_)
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

} // namespace platform
