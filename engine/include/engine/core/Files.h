#pragma once
// File access rooted at the asset root. Every path the game names is relative to that root;
// a path that would leave it (.., absolute, or a symlink pointing out) is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
public:
    static Files& instance();

    // Fails (false, logged) when the folder does not exist.
    bool setRoot(const std::string& directory);
    const std::string& getRoot() const { return root_; }

    // The absolute path of `relative` inside the root, or nothing (with a logged reason) when it
    // is not a safe relative path or resolves outside the root.
    std::optional<std::string> resolve(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    std::optional<std::vector<uint8_t>> readBytes(std::string_view relative) const;
    std::optional<std::string> readText(std::string_view relative) const;

    // Files larger than this are refused rather than read into memory.
    // `relative` as named from inside the file `fromFile` ("Tiles/45/Lev1.tmx" + "../t.tsx" gives
    // "Tiles/t.tsx"), normalised; nothing when it would climb above the root or is absolute.
    static std::optional<std::string> join(std::string_view fromFile, std::string_view relative);

    static constexpr size_t kMaxFileBytes = 64u << 20;

    // A file outside the root (the player's settings, a replay) read whole, when it is a plain file
    // of at most `limit` bytes: the size is checked before a byte is read, and a link to a device or
    // a pipe is refused. Nothing otherwise, with the reason in `why`; `missing` tells a file that
    // is not there from one that cannot be read.
    static std::optional<std::string> readPlainFile(const std::string& path, size_t limit, std::string* why = nullptr,
                                                    bool* missing = nullptr);

private:
    std::string root_;  // canonical, no trailing slash
};

}  // namespace eng
