#pragma once
// Every output file (prepared reports, PDF files, page images, exports) is written
// through a staged file: a temporary file beside the target, under a name no other
// writer uses, put in place by one rename only once it is complete and on disk. A
// failed, cancelled or interrupted write removes the temporary and leaves the old
// target as it was; two writers of one target never leave a mixed file, the last
// rename wins whole.

#include <string>
#include <string_view>

namespace platform {

class StagedFile {
public:
    // Creates the temporary beside `target` (a path in the file system's encoding).
    // Throws nq::Error naming the target when its folder cannot take a file.
    explicit StagedFile(std::string target);
    // Not committed: the temporary is removed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& target() const { return target_; }
    const std::string& temporaryPath() const { return temporary_; }
    // The open descriptor of the temporary, for writers that take one.
    int handle() const { return fd_; }

    // Appends to the temporary; throws nq::Error naming the target on a write error
    // (a full disk).
    void write(std::string_view bytes);
    // Flushes the temporary to disk and closes it, keeping it for `commit`: writers of a
    // file per page finish each page so that a long report holds no descriptor per page.
    // Throws nq::Error naming the target when either fails; the temporary is gone then.
    void finish();
    // Finishes the temporary if it is still open and renames it over the target. Throws
    // nq::Error naming the target when that fails; the temporary is gone then.
    void commit();
    // Drops what was written.
    void discard();

private:
    [[noreturn]] void fail(const std::string& what, int error);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool finished_ = false;
    bool committed_ = false;
};

} // namespace platform
