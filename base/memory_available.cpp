/*
 * Gathers up to three byte figures from the system and reduces them to one budget. For control
 * groups it finds the process's group and its mount, walks from the group's folder up to the mount
 * point and keeps the least room met on the way. The smallest of the figures, less a margin, is
 * the answer. A source that cannot be read or parsed becomes an empty optional, which is passed
 * over rather than taken as zero. The line and field helpers return views into the text they are
 * given, so that text must outlive them.
 */
#include "base/memory_available.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace vorpel {

namespace {

namespace fs = std::filesystem;

// The /proc and cgroup files read here are a few kilobytes at most.
std::optional<std::string> readSmallFile(const fs::path& path) {
    constexpr size_t kLargest = 1u << 20;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and reports failure although gcount still holds its
    // bytes; without the second test the tail of the file would be lost.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        // Text beyond 1 MiB counts as unreadable instead of being cut, since a cut could leave
        // half a number that still parses.
        if (text.size() > kLargest) return std::nullopt;
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A whole decimal number and nothing else; empty on overflow.
std::optional<uint64_t> parseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so last != end turns away "12x".
    // It skips no leading space either, hence the trimming in the callers.
    if (text.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

// A final newline adds no empty line: "a\nb\n" gives "a" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Empty fields are kept, so positions stay countable: "a,,b" gives three fields and an empty line
// gives one.
std::vector<std::string_view> splitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t end = line.find(separator);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos) return fields;
        line.remove_prefix(end + 1);
    }
}

// Compares whole items, so a longer name that merely contains the wanted one does not match.
bool listHas(std::string_view commaList, std::string_view name) {
    const std::vector<std::string_view> items = splitFields(commaList, ',');
    return std::find(items.begin(), items.end(), name) != items.end();
}

// ---- Control groups --------------------------------------------------------

// Version 2 has one hierarchy; version 1 one a controller, of which the
// memory controller's counts here.
enum class Hierarchy { V2, V1 };

// The names that differ between the two versions; memory.stat is called the same in both and so is
// not listed.
struct GroupFiles {
    const char* limit;
    const char* usage;
    const char* inactiveFileKey;  // in memory.stat
};

constexpr GroupFiles kV2Files = {"memory.max", "memory.current", "inactive_file"};
constexpr GroupFiles kV1Files = {"memory.limit_in_bytes", "memory.usage_in_bytes",
                                 "total_inactive_file"};

// The process's group in the hierarchy, from /proc/self/cgroup lines
// "0::/path" (version 2) and "4:memory:/path" (version 1).
std::optional<std::string> groupPath(std::string_view procCgroup, Hierarchy hierarchy) {
    for (std::string_view line : splitLines(procCgroup)) {
        const size_t first = line.find(':');
        // Without a first colon this search starts at npos and finds nothing, so the one test
        // below covers lines with no colon or just one. Colons after the second belong to the
        // path.
        const size_t second = line.find(':', first == std::string_view::npos ? first : first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool wanted = hierarchy == Hierarchy::V2 ? id == "0" && controllers.empty()
                                                       : listHas(controllers, "memory");
        if (wanted) return std::string(line.substr(second + 1));
    }
    return std::nullopt;
}

// mountinfo writes a space in a path as \040 (and a tab, newline or
// backslash likewise, in octal).
std::string unescapeMountPath(std::string_view field) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        // For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal
        // digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            path.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            path.push_back(field[i]);
        }
    }
    return path;
}

struct GroupMount {
    std::string root;        // the hierarchy's path that is mounted
    std::string mountPoint;  // where it is mounted
};

// A /proc/self/mountinfo line: id, parent, device, root, mount point,
// options, optional fields, "-", file system type, source, super options.
std::optional<GroupMount> findMount(std::string_view mountinfo, Hierarchy hierarchy) {
    for (std::string_view line : splitLines(mountinfo)) {
        // The number of optional fields varies, so the line is cut at the dash first and fields
        // are counted from the start of each half.
        const size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) continue;
        const std::vector<std::string_view> head = splitFields(line.substr(0, dash), ' ');
        const std::vector<std::string_view> tail = splitFields(line.substr(dash + 3), ' ');
        if (head.size() < 5 || tail.size() < 3) continue;
        const bool wanted = hierarchy == Hierarchy::V2
                                ? tail[0] == "cgroup2"
                                : tail[0] == "cgroup" && listHas(tail[2], "memory");
        // Unescaping waits until after the split, because a decoded space would shift the fields.
        // The first matching mount wins.
        if (wanted) return GroupMount{unescapeMountPath(head[3]), unescapeMountPath(head[4])};
    }
    return std::nullopt;
}

// The folders of the process's group and of each parent up to the mounted
// root. Inside a cgroup namespace the mount's root may not prefix the
// group's path; the mount point alone is then the group.
std::vector<fs::path> groupFolders(const fs::path& root, const GroupMount& mount,
                                   const std::string& group) {
    // relative_path() drops the leading slash; joining an absolute path would replace root instead
    // of extending it.
    const fs::path top = root / fs::path(mount.mountPoint).relative_path();
    std::string below;
    // With mount root "/a" and group "/a/b", "/b" is left and the folder is top/b. A root of "/"
    // becomes empty so that the whole group path is kept.
    const std::string mountRoot = mount.root == "/" ? "" : mount.root;
    if (group.compare(0, mountRoot.size(), mountRoot) == 0) below = group.substr(mountRoot.size());
    fs::path folder = (top / fs::path(below).relative_path()).lexically_normal();
    std::error_code error;
    // Normalizing resolves ".." parts, so a group "/../x" would land beside the mount; its
    // relative path then begins with ".." and top is used instead.
    const bool belowTop =
        !folder.lexically_relative(top).empty() && *folder.lexically_relative(top).begin() != "..";
    if (!belowTop || !fs::is_directory(folder, error)) folder = top;
    std::vector<fs::path> folders;
    // Parents count because a limit on an ancestor binds the group as well. The walk normally ends
    // at top; the other two tests end it when no parent is left.
    for (;;) {
        folders.push_back(folder);
        if (folder == top || !folder.has_relative_path()) break;
        const fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return folders;
}

// The value of a "key 123" line of memory.stat.
std::optional<uint64_t> statField(std::string_view stat, std::string_view key) {
    for (std::string_view line : splitLines(stat)) {
        const size_t space = line.find(' ');
        if (space != std::string_view::npos && line.substr(0, space) == key) {
            return parseUnsigned(trimmed(line.substr(space + 1)));
        }
    }
    return std::nullopt;
}

// Limit less usage, where usage leaves out inactive file cache: the kernel
// drops that cache before it refuses the group memory.
std::optional<uint64_t> roomInGroup(const fs::path& folder, const GroupFiles& files) {
    // A folder lacking either file sets no bound. A missing memory.stat only means that no cache
    // is deducted, which makes the room look smaller, not larger.
    const std::optional<std::string> limitText = readSmallFile(folder / files.limit);
    const std::optional<std::string> usageText = readSmallFile(folder / files.usage);
    if (!limitText || !usageText) return std::nullopt;
    const std::optional<uint64_t> limit = parseUnsigned(trimmed(*limitText));  // "max": none
    const std::optional<uint64_t> usage = parseUnsigned(trimmed(*usageText));
    if (!limit || !usage) return std::nullopt;
    uint64_t inactive = 0;
    if (const std::optional<std::string> stat = readSmallFile(folder / "memory.stat")) {
        inactive = statField(*stat, files.inactiveFileKey).value_or(0);
    }
    // The files are read one after another, so inactive may exceed usage; min keeps the
    // subtraction from wrapping. With limit 1000, usage 900 and inactive 300, used is 600 and the
    // room 400.
    const uint64_t used = *usage - std::min(inactive, *usage);
    return *limit > used ? *limit - used : 0;
}

// Empty means "no bound known", so the other value wins; it is empty only when both are.
std::optional<uint64_t> smallest(std::optional<uint64_t> a, std::optional<uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

std::optional<uint64_t> readCgroupRemaining(const fs::path& root) {
    const std::optional<std::string> procCgroup = readSmallFile(root / "proc/self/cgroup");
    const std::optional<std::string> mountinfo = readSmallFile(root / "proc/self/mountinfo");
    if (!procCgroup || !mountinfo) return std::nullopt;
    std::optional<uint64_t> room;
    // Both versions can be mounted at once, so each is tried and the least room over all folders
    // of both is kept.
    for (Hierarchy hierarchy : {Hierarchy::V2, Hierarchy::V1}) {
        const std::optional<std::string> group = groupPath(*procCgroup, hierarchy);
        const std::optional<GroupMount> mount = findMount(*mountinfo, hierarchy);
        if (!group || !mount) continue;
        const GroupFiles& files = hierarchy == Hierarchy::V2 ? kV2Files : kV1Files;
        for (const fs::path& folder : groupFolders(root, *mount, *group)) {
            room = smallest(room, roomInGroup(folder, files));
        }
    }
    return room;
}

// ---- Address space ---------------------------------------------------------

std::optional<uint64_t> readAddressSpaceRemaining() {
#if defined(__linux__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::optional<std::string> status = readSmallFile("/proc/self/status");
    // If VmSize cannot be read, usage counts as 0 and the whole limit is reported as room.
    const uint64_t used = status ? parseKilobyteField(*status, "VmSize").value_or(0) : 0;
    const uint64_t allowed = limit.rlim_cur;
    return allowed > used ? allowed - used : 0;
#else
    return std::nullopt;
#endif
}

}  // namespace

MemoryLimits readMemoryLimits(const fs::path& root) {
    MemoryLimits limits;
    if (const std::optional<std::string> meminfo = readSmallFile(root / "proc/meminfo")) {
        limits.machineAvailable = parseKilobyteField(*meminfo, "MemAvailable");
    }
    limits.cgroupRemaining = readCgroupRemaining(root);
    // The address-space figure describes the running process itself, not files laid out below
    // another root, so mixing the two would give a false minimum.
    if (root == fs::path("/")) limits.addressSpaceRemaining = readAddressSpaceRemaining();
    return limits;
}

std::optional<uint64_t> memoryAvailableToProcess(const MemoryLimits& limits) {
    const std::optional<uint64_t> least = smallest(
        smallest(limits.machineAvailable, limits.cgroupRemaining), limits.addressSpaceRemaining);
    if (!least) return std::nullopt;
    constexpr uint64_t kLeastMargin = uint64_t{64} << 20;
    // The eighth takes over above 512 MiB: 8 GiB leaves 7 GiB, while 256 MiB loses the full 64 and
    // leaves 192 MiB.
    const uint64_t margin = std::max(kLeastMargin, *least / 8);
    return *least > margin ? *least - margin : 0;
}

std::optional<uint64_t> parseMemorySize(std::string_view text) {
    text = trimmed(text);
    struct Suffix {
        char letter;
        unsigned shift;
    };
    constexpr Suffix kSuffixes[] = {{'K', 10}, {'M', 20}, {'G', 30}};
    unsigned shift = 0;
    if (!text.empty()) {
        // Clearing bit 0x20 turns 'k' into 'K'. A digit becomes a control character and matches no
        // suffix. The letter is taken once before the loop, so "64KK" loses one K and then fails
        // to parse.
        const char last = static_cast<char>(text.back() & ~0x20);  // upper case
        for (const Suffix& suffix : kSuffixes) {
            if (suffix.letter == last) {
                shift = suffix.shift;
                text.remove_suffix(1);
            }
        }
    }
    const std::optional<uint64_t> count = parseUnsigned(text);
    // Tested before the shift, which would silently drop high bits: with G the largest count is
    // 2^34 - 1. "2G" gives 2 << 30 = 2147483648.
    if (!count || *count > (std::numeric_limits<uint64_t>::max() >> shift)) return std::nullopt;
    return *count << shift;
}

std::optional<uint64_t> parseKilobyteField(std::string_view text, std::string_view key) {
    for (std::string_view line : splitLines(text)) {
        // The length test comes first so that the character after the key exists; requiring a
        // colon there keeps a key from matching a longer one that starts the same.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':') {
            continue;
        }
        std::string_view value = trimmed(line.substr(key.size() + 1));
        // The unit may be missing, and the number still counts as kilobytes. "  123 kB" is trimmed
        // to "123" and gives 125952.
        if (value.size() >= 2 && value.substr(value.size() - 2) == "kB") {
            value = trimmed(value.substr(0, value.size() - 2));
        }
        const std::optional<uint64_t> kilobytes = parseUnsigned(value);
        // The first line with the key decides: a value that is malformed or too large to multiply
        // by 1024 ends the search with nothing.
        if (!kilobytes || *kilobytes > (std::numeric_limits<uint64_t>::max() >> 10)) {
            return std::nullopt;
        }
        return *kilobytes << 10;
    }
    return std::nullopt;
}

}  // namespace vorpel
