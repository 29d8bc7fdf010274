#pragma once
// The key-value settings store: typed values under case-sensitive keys, kept in one
// human-readable file. Every flush replaces the file atomically, so a crash or power cut leaves
// the old or the new file, never a mix. A file that cannot be read back whole is repaired: the
// lines that could be read keep their values, the rest read as defaults; the repaired file is
// written whole before the damaged one steps aside as "<file>.bad", so a kill at any moment
// leaves one of them. A start that finds no file but a complete temporary file of a save, or a
// .bad copy, recovers from it (and says so in the log); temporary files left by a kill are
// removed. Only a plain file of at most 1 MiB is read. A value of another type than asked reads
// as the default too (a whole number stored as a float still reads as an int), and the file is
// copied aside as "<file>.bad" first, since the next write of that key would replace it.
//
// File format, one value per line, closed by an end marker so a cut-off file is noticed:
//   # settings
//   int "coins" = 25
//   float "MusicVolume" = 0.2
//   bool "isMusic" = true
//   string "name" = "text with \" and \\ escaped"
//   # end

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class SettingsStore {
public:
    static SettingsStore& instance();

    // The file the store lives in; takes effect at the next (lazy) open.
    void setFilePath(std::string path);
    const std::string& getFilePath() const { return path_; }
    // $<envOverride> when set, else $XDG_DATA_HOME/<app>, else ~/.local/share/<app>.
    static std::string defaultDirectory(std::string_view app, const char* envOverride);

    int getInt(std::string_view key, int def = 0);
    float getFloat(std::string_view key, float def = 0.f);
    bool getBool(std::string_view key, bool def = false);
    std::string getString(std::string_view key, std::string_view def = {});
    bool has(std::string_view key);
    std::vector<std::string> keys();
    using Value = std::variant<int, float, bool, std::string>;
    // The stored value as it is, or nullptr.
    const Value* value(std::string_view key) { return find(key); }

    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setBool(std::string_view key, bool v);
    void setString(std::string_view key, std::string_view v);

    // Writes every value to disk; false (and a log line) when it could not.
    bool flush();
    // The same save made behind the game on a writer thread, so that the frame asking for it
    // does not wait for the disk: the values as they are now, in order with the other saves of
    // the file; a failure is logged. Where there are no threads it is flush().
    void flushBehind();
    // Returns once every save made behind has reached the disk or failed. A flush, a close and
    // a reopen wait for them first.
    static void waitForWrites();
    // Hears every successful flush of any store, with its file (the web build then writes the
    // page's file system through to the browser's storage), on the thread that wrote it.
    static void setFlushListener(std::function<void(const std::string& path)> fn);
    // Forgets the in-memory copy; the file is read again on next use.
    void close();

    // Parses a settings text; false when any part of it was unreadable.
    static bool parse(std::string_view text, std::map<std::string, Value, std::less<>>& out);
    static std::string serialise(const std::map<std::string, Value, std::less<>>& values);

private:
    void ensureLoaded();
    void recover(const std::vector<std::filesystem::path>& temporaries, const std::string& bad);
    void repair(const std::string& bad);
    const Value* find(std::string_view key);
    void put(std::string_view key, Value v);
    void wrongType(std::string_view key, const Value& v, const char* wanted);

    std::string path_;
    bool loaded_ = false;
    bool keptAside_ = false;  // this load's file is already beside it as .bad
    std::set<std::string, std::less<>> wrongTypeLogged_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace eng
