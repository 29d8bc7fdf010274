#include "engine/core/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/CharConv.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"

namespace eng {

namespace fs = std::filesystem;

SettingsStore& SettingsStore::instance() {
    static SettingsStore* store = new SettingsStore();
    return *store;
}

void SettingsStore::setFilePath(std::string path) {
    path_ = std::move(path);
    close();
}

std::string SettingsStore::defaultDirectory(std::string_view app, const char* envOverride) {
    if (envOverride) {
        if (const char* dir = std::getenv(envOverride); dir && *dir) return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + std::string(app);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + std::string(app);
    return "./" + std::string(app);
}

// ---- text format ----

namespace {

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted string at s[pos]; advances pos past the closing quote.
std::optional<std::string> unquote(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (++pos >= s.size()) return std::nullopt;
            switch (s[pos]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return std::nullopt;
            }
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

void skipSpaces(std::string_view s, size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

std::optional<std::pair<std::string, SettingsStore::Value>> parseLine(std::string_view line) {
    size_t pos = 0;
    skipSpaces(line, pos);
    size_t typeEnd = line.find(' ', pos);
    if (typeEnd == std::string_view::npos) return std::nullopt;
    std::string_view type = line.substr(pos, typeEnd - pos);
    pos = typeEnd;
    skipSpaces(line, pos);
    auto key = unquote(line, pos);
    if (!key) return std::nullopt;
    skipSpaces(line, pos);
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    ++pos;
    skipSpaces(line, pos);
    std::string_view rest = line.substr(pos);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);

    if (type == "string") {
        size_t p = 0;
        auto v = unquote(rest, p);
        if (!v || p != rest.size()) return std::nullopt;
        return std::make_pair(*key, SettingsStore::Value(*v));
    }
    if (type == "bool") {
        if (rest == "true") return std::make_pair(*key, SettingsStore::Value(true));
        if (rest == "false") return std::make_pair(*key, SettingsStore::Value(false));
        return std::nullopt;
    }
    if (type == "int") {
        int v = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty()) return std::nullopt;
        return std::make_pair(*key, SettingsStore::Value(v));
    }
    if (type == "float") {
        float v = 0;
        auto [end, ec] = fromChars(rest.data(), rest.data() + rest.size(), v);
        if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty()) return std::nullopt;
        return std::make_pair(*key, SettingsStore::Value(v));
    }
    return std::nullopt;
}

}  // namespace

bool SettingsStore::parse(std::string_view text, std::map<std::string, Value, std::less<>>& out) {
    bool ok = true, ended = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? text.size() - start : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t p = 0;
        skipSpaces(line, p);
        if (p == line.size()) continue;
        if (line[p] == '#') {
            if (line.substr(p) == "# end") ended = true;
            continue;
        }
        if (ended) {  // values after the end marker: the file was spliced
            ok = false;
            continue;
        }
        if (auto kv = parseLine(line)) out[kv->first] = std::move(kv->second);
        else ok = false;
    }
    return ok && ended;
}

std::string SettingsStore::serialise(const std::map<std::string, Value, std::less<>>& values) {
    std::string out = "# settings\n";
    for (const auto& [key, v] : values) {
        if (const int* i = std::get_if<int>(&v)) {
            out += "int " + quote(key) + " = " + std::to_string(*i) + "\n";
        } else if (const float* f = std::get_if<float>(&v)) {
            char buf[64];
            auto [end, ec] = toChars(buf, buf + sizeof buf, *f);  // shortest exact form
            out += "float " + quote(key) + " = " + std::string(buf, ec == std::errc() ? end : buf) + "\n";
        } else if (const bool* b = std::get_if<bool>(&v)) {
            out += "bool " + quote(key) + " = " + (*b ? "true" : "false") + "\n";
        } else {
            out += "string " + quote(key) + " = " + quote(std::get<std::string>(v)) + "\n";
        }
    }
    return out + "# end\n";
}

// ---- loading and saving ----

namespace {

std::function<void(const std::string&)>& flushListener() {
    static auto* fn = new std::function<void(const std::string&)>();
    return *fn;
}

// The settings of a game are a few hundred bytes; anything far larger is not a settings file.
constexpr size_t kMaxSettingsBytes = 1 << 20;

enum class Read { Missing, Whole, Refused };

Read readSettingsFile(const std::string& path, std::string& out, std::string& why) {
    bool missing = false;
    auto text = Files::readPlainFile(path, kMaxSettingsBytes, &why, &missing);
    out = text ? std::move(*text) : std::string();
    return text ? Read::Whole : missing ? Read::Missing : Read::Refused;
}

// Temporary files of saves that never finished: "<file>.tmp-XXXXXX" beside the file.
std::vector<fs::path> leftoverTemporaries(const fs::path& target) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + ".tmp-";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) out.push_back(it->path());
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Writes `text` whole to a new temporary file beside `target` and syncs it; its name in `tmp`.
bool writeTemporary(const fs::path& target, const std::string& text, std::string& tmp) {
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    tmp = (dir / (target.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        ENG_LOGE("settings: cannot write in %s: %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ENG_LOGE("settings: saving %s failed: %s", target.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
    }
    return ok;
}

// A rename reaches the disk only once its folder is synced.
void syncFolder(const fs::path& target) {
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void SettingsStore::ensureLoaded() {
    if (loaded_) return;
    waitForWrites();
    loaded_ = true;
    values_.clear();
    if (path_.empty()) return;
    const std::string bad = path_ + ".bad";
    std::vector<fs::path> temporaries = leftoverTemporaries(path_);
    std::string text, why;
    Read read = readSettingsFile(path_, text, why);
    if (read == Read::Missing) {
        recover(temporaries, bad);
        return;
    }
    // A save killed before its rename left its temporary file; the settings file is the newer.
    for (const fs::path& t : temporaries) ::unlink(t.c_str());
    if (read == Read::Whole && parse(text, values_)) return;
    if (read == Read::Refused) {
        values_.clear();
        ENG_LOGE("settings: %s cannot be read: %s", path_.c_str(), why.c_str());
    }
    repair(bad);
}

void SettingsStore::recover(const std::vector<fs::path>& temporaries, const std::string& bad) {
    // No settings file, but a kill may have come between two steps of a save or a repair: a
    // temporary file that was written whole is the newest state, else the damaged copy holds
    // what could be read of the last one.
    std::string text, why, from;
    std::map<std::string, Value, std::less<>> found;
    fs::file_time_type newest = fs::file_time_type::min();
    for (const fs::path& t : temporaries) {
        std::map<std::string, Value, std::less<>> values;
        std::error_code ec;
        auto when = fs::last_write_time(t, ec);
        if (readSettingsFile(t.string(), text, why) == Read::Whole && parse(text, values) && !ec &&
            (from.empty() || when > newest)) {
            found = std::move(values);
            from = t.string();
            newest = when;
        }
    }
    if (from.empty() && readSettingsFile(bad, text, why) == Read::Whole) {
        parse(text, found);
        from = bad;
    }
    if (!from.empty()) {
        values_ = std::move(found);
        ENG_LOGE("settings: %s is missing; recovered %zu values from %s", path_.c_str(), values_.size(), from.c_str());
        flush();
    }
    for (const fs::path& t : temporaries) ::unlink(t.c_str());
}

void SettingsStore::repair(const std::string& bad) {
    // The repaired file is written whole first; only then does the damaged one step aside as
    // .bad and the repaired one take its place. A kill at any moment leaves the damaged file, or
    // the .bad copy beside a complete temporary file, which the next start recovers from.
    std::string tmp;
    bool written = writeTemporary(path_, serialise(values_), tmp);
    bool movedAside = written && ::rename(path_.c_str(), bad.c_str()) == 0;
    keptAside_ = movedAside;
    ENG_LOGE("settings: %s is damaged; kept %zu readable values, moved the file to %s%s", path_.c_str(), values_.size(),
             bad.c_str(), movedAside ? "" : " (the move failed)");
    if (!movedAside) {
        if (written) ::unlink(tmp.c_str());
        return;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        ENG_LOGE("settings: saving %s failed: %s", path_.c_str(), std::strerror(errno));
        return;  // the complete temporary file stays for the next start
    }
    syncFolder(path_);
    if (flushListener()) flushListener()(path_);
}

void SettingsStore::wrongType(std::string_view key, const Value& v, const char* wanted) {
    static const char* const kTypes[] = {"an int", "a float", "a bool", "a string"};
    std::string bad = path_ + ".bad";
    bool copied = false;
    std::error_code ec;
    // The next write of this key replaces what may be the player's only copy of it.
    if (!keptAside_ && !path_.empty() && fs::exists(path_, ec)) {
        copied = fs::copy_file(path_, bad, fs::copy_options::overwrite_existing, ec);
        keptAside_ = copied;
    }
    if (!wrongTypeLogged_.insert(std::string(key)).second) return;
    ENG_LOGE("settings: \"%.*s\" holds %s where %s is wanted; it reads as the default%s%s", int(key.size()), key.data(),
             kTypes[v.index()], wanted, copied ? ", the file is kept as " : "", copied ? bad.c_str() : "");
}

const SettingsStore::Value* SettingsStore::find(std::string_view key) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::put(std::string_view key, Value v) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) values_.emplace(std::string(key), std::move(v));
    else it->second = std::move(v);
}

int SettingsStore::getInt(std::string_view key, int def) {
    const Value* v = find(key);
    if (!v) return def;
    if (const int* i = std::get_if<int>(v)) return *i;
    // A hand-edited "1234.0" is still the whole number it says.
    if (const float* f = std::get_if<float>(v); f && *f == std::trunc(*f) && std::fabs(*f) <= 16777216.f)
        return int(*f);
    wrongType(key, *v, "an int");
    return def;
}
float SettingsStore::getFloat(std::string_view key, float def) {
    const Value* v = find(key);
    if (!v) return def;
    if (const float* f = std::get_if<float>(v)) return *f;
    if (const int* i = std::get_if<int>(v)) return float(*i);  // a hand-edited "1" is still a number
    wrongType(key, *v, "a float");
    return def;
}
bool SettingsStore::getBool(std::string_view key, bool def) {
    const Value* v = find(key);
    if (!v) return def;
    if (const bool* b = std::get_if<bool>(v)) return *b;
    wrongType(key, *v, "a bool");
    return def;
}
std::string SettingsStore::getString(std::string_view key, std::string_view def) {
    const Value* v = find(key);
    if (!v) return std::string(def);
    if (const std::string* s = std::get_if<std::string>(v)) return *s;
    wrongType(key, *v, "a string");
    return std::string(def);
}
bool SettingsStore::has(std::string_view key) { return find(key) != nullptr; }
std::vector<std::string> SettingsStore::keys() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
}

void SettingsStore::setInt(std::string_view key, int v) { put(key, v); }
void SettingsStore::setFloat(std::string_view key, float v) { put(key, v); }
void SettingsStore::setBool(std::string_view key, bool v) { put(key, v); }
void SettingsStore::setString(std::string_view key, std::string_view v) { put(key, std::string(v)); }

void SettingsStore::setFlushListener(std::function<void(const std::string& path)> fn) {
    flushListener() = std::move(fn);
}

namespace {

// Replaces the file with `text` whole: written beside it and synced, renamed over it, the folder
// synced.
bool replaceFile(const std::string& path, const std::string& text) {
    std::string tmp;
    if (!writeTemporary(path, text, tmp)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ENG_LOGE("settings: saving %s failed: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(path);
    if (flushListener()) flushListener()(path);
    return true;
}

// The saves written behind the game, one file after another on one thread. Of the saves of one
// file not yet begun only the newest is kept: each holds every value, so it says all the older
// ones said.
class BehindWriter {
public:
    static BehindWriter& instance() {
        static BehindWriter* writer = [] {
            // Saves still under way when the program ends (the last scene's teardown makes some)
            // are finished before it goes.
            std::atexit([] { BehindWriter::instance().wait(); });
            return new BehindWriter();  // its thread may outlive static destruction
        }();
        return *writer;
    }
    void post(std::string path, std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        auto waiting = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.path == path; });
        if (waiting != jobs_.end()) waiting->text = std::move(text);
        else jobs_.push_back({std::move(path), std::move(text)});
        work_.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !writing_; });
    }

private:
    struct Job {
        std::string path, text;
    };
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return !jobs_.empty(); });
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            writing_ = true;
            lock.unlock();
            replaceFile(job.path, job.text);
            lock.lock();
            writing_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::deque<Job> jobs_;
    bool writing_ = false;
    std::thread thread_;
};

}  // namespace

bool SettingsStore::flush() {
    ensureLoaded();
    if (path_.empty()) return false;
    waitForWrites();  // a save written behind must not land after this one
    return replaceFile(path_, serialise(values_));
}

void SettingsStore::flushBehind() {
    ensureLoaded();
    if (path_.empty()) return;
    if (!kHasThreads) {
        flush();
        return;
    }
    BehindWriter::instance().post(path_, serialise(values_));
}

void SettingsStore::waitForWrites() {
    if (kHasThreads) BehindWriter::instance().wait();
}

void SettingsStore::close() {
    waitForWrites();  // the next open reads what was last saved
    loaded_ = false;
    keptAside_ = false;
    wrongTypeLogged_.clear();
    values_.clear();
}

}  // namespace eng
