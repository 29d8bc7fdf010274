#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace eng {

namespace fs = std::filesystem;

Files& Files::instance() {
    static Files* files = new Files();
    return *files;
}

bool Files::setRoot(const std::string& directory) {
    std::error_code ec;
    fs::path canon = fs::canonical(directory, ec);
    if (ec || !fs::is_directory(canon, ec)) {
        ENG_LOGE("assets: %s is not a folder", directory.c_str());
        return false;
    }
    root_ = canon.string();
    return true;
}

std::optional<std::string> Files::resolve(std::string_view relative) const {
    if (root_.empty()) {
        ENG_LOGE("assets: no asset folder set, cannot open \"%.*s\"", int(relative.size()), relative.data());
        return std::nullopt;
    }
    if (relative.empty() || relative.find('\0') != std::string_view::npos) {
        ENG_LOGE("assets: refused an empty or malformed path");
        return std::nullopt;
    }
    fs::path rel(relative);
    if (rel.is_absolute() || relative.front() == '/') {
        ENG_LOGE("assets: refused absolute path \"%.*s\"", int(relative.size()), relative.data());
        return std::nullopt;
    }
    for (const auto& part : rel)
        if (part == "..") {
            ENG_LOGE("assets: refused \"%.*s\": it leaves the asset folder", int(relative.size()), relative.data());
            return std::nullopt;
        }
    fs::path full = fs::path(root_) / rel;
    std::error_code ec;
    // Symlinks inside the root are fine as long as where they lead stays inside it.
    fs::path canon = fs::weakly_canonical(full, ec);
    if (ec) return std::nullopt;
    std::string c = canon.string();
    if (c != root_ && (c.size() <= root_.size() || c.compare(0, root_.size(), root_) != 0 || c[root_.size()] != '/')) {
        ENG_LOGE("assets: refused \"%.*s\": it leads outside the asset folder", int(relative.size()), relative.data());
        return std::nullopt;
    }
    return c;
}

std::optional<std::string> Files::join(std::string_view fromFile, std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string_view part =
                path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            if (part == "..") {
                if (parts.empty()) return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        return true;
    };
    size_t slash = fromFile.rfind('/');
    if (slash != std::string_view::npos && !push(fromFile.substr(0, slash))) return std::nullopt;
    if (!push(relative) || parts.empty()) return std::nullopt;
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool Files::exists(std::string_view relative) const {
    auto p = resolve(relative);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

std::optional<std::vector<uint8_t>> Files::readBytes(std::string_view relative) const {
    auto p = resolve(relative);
    if (!p) return std::nullopt;
    std::error_code ec;
    auto size = fs::file_size(*p, ec);
    if (ec) {
        ENG_LOGE("assets: cannot open \"%.*s\"", int(relative.size()), relative.data());
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        ENG_LOGE("assets: \"%.*s\" is too large (%ju bytes)", int(relative.size()), relative.data(), uintmax_t(size));
        return std::nullopt;
    }
    std::ifstream in(*p, std::ios::binary);
    std::vector<uint8_t> data(size);
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size))) {
        ENG_LOGE("assets: cannot read \"%.*s\"", int(relative.size()), relative.data());
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> Files::readText(std::string_view relative) const {
    auto bytes = readBytes(relative);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> Files::readPlainFile(const std::string& path, size_t limit, std::string* why,
                                                bool* missing) {
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (missing) *missing = false;
    // Opened without waiting, so a pipe nobody writes to cannot hold the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        return refuse(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("it is not a plain file");
    }
    if (st.st_size < 0 || uintmax_t(st.st_size) > limit) {
        ::close(fd);
        return refuse("it is " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(limit));
    }
    // Room for the file as measured and one byte more, which shows a file that grew since; a
    // file still growing gets more room up to one byte past the limit. (Room for the whole limit
    // would clear a megabyte for a settings file of a few hundred bytes at every scene change.)
    std::string out(size_t(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > limit) break;
            out.resize(std::min(limit + 1, 2 * out.size()));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > limit) return refuse("it grew past " + std::to_string(limit) + " bytes while it was read");
    out.resize(got);
    return out;
}

}  // namespace eng
