/*
 * Fills a directory from a folder of files in a way that can be run again after a failure.
 * CopyMissingFiles drives the work: it asks PresentName about each source name, hands the absent
 * ones to WriteNewFile, and flushes the directory once at the end. It does not create the target,
 * so MakeDataDirectory has to have succeeded first. Functions that can fail return false and,
 * apart from SyncDirectory, put the reason in `problem`.
 */
#include "installation/datadir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "designer/toolfiles.h"

namespace installation {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
    // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Flushing a file does not guarantee that its name survives a crash; the directory holding the
// name needs an fsync too.
bool SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The folder and each missing one on the way to it, private from the moment each exists whatever
// the umask; chmod gives back what an odd umask takes from the owner.
bool MakePrivateFolders(const fs::path& dir, std::string& problem) {
    fs::path path;
    for (const fs::path& part : dir) {
        path /= part;
        // Tries mkdir without looking first, so a folder that already exists just gives EEXIST and
        // keeps its mode. For a/b/c with only a present, b and c are made with 0700.
        if (::mkdir(path.c_str(), 0700) == 0) {
            ::chmod(path.c_str(), 0700);
        } else if (errno != EEXIST) {
            problem = dir.string() + " cannot be made: " + path.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

bool MakeDataDirectory(const fs::path& dir, std::string& problem) {
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        problem = dir.string() + " is a file, not a directory";
        return false;
    }
    if (!fs::exists(status) && !MakePrivateFolders(dir, problem)) return false;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        problem = dir.string() + " cannot be written to: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string PresentName(const fs::path& dir, const std::string& name) {
    const std::string wanted = Upper(name);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string found = entry.path().filename().string();
        if (Upper(found) == wanted) return found;
    }
    return {};
}

bool WriteNewFile(const fs::path& dir, const std::string& name, const std::string& bytes, std::string& problem) {
    const fs::path path = dir / name;
    // O_EXCL makes the existence test and the creation one step, so a file that appears after
    // PresentName looked is still not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = path.string() + " cannot be made: " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from `done`; an interrupted call
    // is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // Kept now because close and unlink may change errno before the message is built.
    const int saved = errno;
    ::close(fd);
    // A partial file left here would count as present on the next run and never be completed.
    if (!ok) {
        ::unlink(path.c_str());
        problem = path.string() + " cannot be written: " + std::strerror(saved);
    }
    return ok;
}

bool CopyMissingFiles(const fs::path& from, const fs::path& dir, PrepareReport& report, std::string& problem) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(from, error))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    if (error || names.empty()) {
        problem = "the installation's files are not in " + from.string();
        return false;
    }
    // Directory order is unspecified; sorting makes the copying order and the report repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // With Client.db in DIR, CLIENT.DB is not copied and the report lists Client.db.
        if (const std::string present = PresentName(dir, name); !present.empty()) {
            report.left.push_back(present);
            continue;
        }
        std::string bytes;
        if (!designer::ReadWholeFile(from / name, bytes)) {
            problem = (from / name).string() + " cannot be read";
            return false;
        }
        // Files copied before a failure stay, and a later run reports them as left.
        if (!WriteNewFile(dir, name, bytes, problem)) return false;
        report.copied.push_back(name);
    }
    if (!SyncDirectory(dir)) {
        problem = dir.string() + " cannot be flushed to disk: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace installation
