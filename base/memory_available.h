#pragma once
// How much more memory this process can take before the system refuses it or
// ends the process: what the machine reports as available, the room left under
// the memory limit of the process's control group and under its address-space
// limit. Read from Linux's /proc and /sys files; elsewhere nothing is known.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vorpel {

// The figures that bound the process's memory, in bytes; each is empty when
// it is not set or cannot be read.
struct MemoryLimits {
    std::optional<uint64_t> machineAvailable;       // MemAvailable of /proc/meminfo
    std::optional<uint64_t> cgroupRemaining;        // least room under the limits of the
                                                    // process's control group and its parents
    std::optional<uint64_t> addressSpaceRemaining;  // RLIMIT_AS less the current VmSize
};

// Reads the figures now. root: where the file system starts, "/" but for
// tests that lay out proc/ and sys/ files of their own below a folder (the
// address-space limit is then left empty).
MemoryLimits readMemoryLimits(const std::filesystem::path& root = "/");

// The smallest figure that is set, less a margin left to the rest of the
// process and to the machine: an eighth of it, at least 64 MiB (0 when the
// figure is smaller). Empty when no figure is set.
std::optional<uint64_t> memoryAvailableToProcess(const MemoryLimits& limits);

// "512", "64K", "512M", "2G" (K, M and G are 1024, 1024^2 and 1024^3, in
// either case, spaces around allowed) as bytes; empty for any other text and
// for sizes beyond 64 bits.
std::optional<uint64_t> parseMemorySize(std::string_view text);

// The value of a "Key:   123 kB" line of /proc/meminfo or /proc/self/status,
// in bytes (kB counts 1024); empty when the key is missing.
std::optional<uint64_t> parseKilobyteField(std::string_view text, std::string_view key);

}  // namespace vorpel
