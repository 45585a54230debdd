#pragma once
// Running the built vorpel-cli from a test: a fresh folder a test, the exit
// code and both output streams of one run.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorpel::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline std::string readFileText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void writeFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An 8-bit RGB picture, row 0 at the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3

    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

// Decodes a PNG file into RGB; false when it does not decode.
inline bool readPng(RgbImage& image, const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// Each test gets an empty folder of its own below the system's temporary one.
class CliFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = (std::filesystem::temp_directory_path() /
                  ("vorpel-cli-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                   info->name()))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // Runs vorpel-cli with args from the test's folder.
    CliRun run(const std::vector<std::string>& args) const {
        return runProgram(VORPEL_CLI_PATH, args);
    }

    // Runs another built program (a player tool) likewise.
    CliRun runProgram(const std::string& program, const std::vector<std::string>& args) const {
        std::string command = "cd " + quoted(folder) + " && " + quoted(program);
        for (const std::string& arg : args) command += " " + quoted(arg);
        const std::string outPath = path(".stdout");
        const std::string errPath = path(".stderr");
        command += " >" + quoted(outPath) + " 2>" + quoted(errPath);
        const int status = std::system(command.c_str());
        CliRun result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFileText(outPath);
        result.err = readFileText(errPath);
        std::filesystem::remove(outPath);
        std::filesystem::remove(errPath);
        return result;
    }

    std::string folder;

  private:
    static std::string quoted(const std::string& arg) {
        std::string result = "'";
        for (char c : arg) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return result + "'";
    }
};

}  // namespace vorpel::test
