/*
 * Renders one preview frame offscreen and saves it as an image. runRender normalises the switches,
 * parses the arguments into a RenderRequest, reads the object, library and vertex program,
 * evaluates the mesh stack, and only then creates a GL context and draws. The request is filled
 * once and read-only afterwards; the object held by the session carries the mesh and textures from
 * loading to drawing. The steps that return an int report their own error and hand back its exit
 * code, which callers pass on without a second message.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "fileio/atomic_file.h"
#include "fileio/png_writer.h"
#include "model/stack_evaluation.h"
#include "model/stage_blend.h"
#include "render/offscreen/offscreen_context.h"
#include "render/preview_renderer.h"
#include "render/screenshot.h"
#include "render/vertex_program.h"

namespace vorpel::cli {
namespace {

constexpr const char* kName = "render";

constexpr const char* kHelp =
    "usage: vorpel-cli render FILE.QDO --out IMAGE [--size WxH] [--turn Y,X,Z]\n"
    "                         [--distance D] [--pan X,Y] [--stage N | --morph T]\n"
    "                         [--bounds] [--vertex-program [FILE.VS]]\n"
    "                         [--library LIB.QDL] [--format png|tga]\n"
    "\n"
    "Draws one frame of the object as the preview shows it (every layer over\n"
    "the result mesh, the default light, the light marker) into an offscreen\n"
    "OpenGL context that needs no display, and writes it as an image.\n"
    "  --size WxH          pixels of the frame, 1..8192 each; default 640x480\n"
    "  --turn Y,X,Z        the camera's turns in degrees, applied about Y, then\n"
    "                      X, then Z, as a drag in the preview does; default 0,0,0\n"
    "  --distance D        the object's distance from the eye; default 3\n"
    "  --pan X,Y           shift of the object (positive Y moves it down);\n"
    "                      default 0,0\n"
    "  --stage N           draw the mesh of stack entry N (0 is the base entry)\n"
    "  --morph T           draw the bottom slider's blend of the stack at T, from\n"
    "                      0 (the base entry) to 1 (the finished object), taken\n"
    "                      at the slider's nearest step (T x 10000, rounded)\n"
    "  --bounds            draw the red bounding box\n"
    "  --vertex-program    draw through the default vertex program, or through\n"
    "                      the program of FILE.VS (given right after the option\n"
    "                      or as --vertex-program=FILE.VS)\n"
    "  --library LIB.QDL   read and generate this texture library first; an\n"
    "                      object without a texture section uses it, as Load QDO\n"
    "                      does in the editor\n"
    "  --format png|tga    8-bit RGB PNG, or the uncompressed 24-bit TGA of the\n"
    "                      preview's screenshots; default from the --out\n"
    "                      extension (.tga), else png\n"
    "The GL driver must offer OpenGL 1.x with ARB_multitexture through EGL\n"
    "(Mesa's surfaceless platform serves); --vertex-program also needs\n"
    "ARB_vertex_program.\n"
    "\n"
    "Exit codes: 0 done, 1 wrong usage (including a stage that does not exist),\n"
    "2 an input does not read, the stack cannot be evaluated or the vertex\n"
    "program does not compile, 3 the output cannot be written, 4 no usable\n"
    "OpenGL (the message says what is missing).\n";

// Also keeps both sides within 16 bits, which writeImage needs for TextureImage.
constexpr int kMaxFrameSide = 8192;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Options that take a value: their value is never read as a switch.
const char* const kValueOptions[] = {"--out",   "--size",  "--turn",    "--distance", "--pan",
                                     "--stage", "--morph", "--library", "--format"};

enum class ImageFormat { Png, Tga };

// An empty optional means the option was not given, and whatever the renderer or the evaluated
// stack holds then stays in place. Zero could not serve as that mark, since it is a valid turn,
// pan and stage.
struct RenderRequest {
    std::string objectPath;
    std::string outPath;
    std::string libraryPath;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<float> turn[3];  // about Y, X, Z
    std::optional<float> distance;
    std::optional<float> pan[2];
    std::optional<uint32_t> stage;
    std::optional<int> sliderPosition;  // 0..kStageSliderMaximum, from --morph
    bool bounds = false;
    bool vertexProgram = false;
    std::string vertexProgramPath;  // empty: the default program
    ImageFormat format = ImageFormat::Png;
};

// Matches the bare name only. "--out=a.png" is no match and needs none, as its value sits in the
// same argument and cannot be mistaken for a switch.
bool isValueOption(const std::string& arg) {
    for (const char* option : kValueOptions)
        if (arg == option) return true;
    return false;
}

// The shared parser reads every option as "--name VALUE". "--bounds" is a
// switch and "--vertex-program" takes an optional FILE.VS, so both are
// rewritten first into the "--name=VALUE" form.
bool rewriteSwitches(std::vector<std::string>& rewritten, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // From "--" on, everything is copied untouched, the marker included, so a later "--bounds"
        // is not rewritten.
        if (arg == "--") {
            rewritten.insert(rewritten.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                             args.end());
            return true;
        }
        // Option and value are copied as a pair, so in "--out --bounds" the second word stays the
        // value of --out. An option that comes last has no value to copy and is passed on bare by
        // the final branch.
        if (isValueOption(arg) && i + 1 < args.size()) {
            rewritten.push_back(arg);
            rewritten.push_back(args[++i]);
        } else if (arg == "--bounds") {
            // The value "on" is only a filler for the parser; readRequest asks just whether the
            // option is present.
            rewritten.push_back("--bounds=on");
        } else if (arg.rfind("--bounds=", 0) == 0) {
            // Refused here because, once rewritten, a value typed by the user could not be told
            // from the filler.
            usageError(kName, "--bounds takes no value");
            return false;
        } else if (arg == "--vertex-program") {
            // The next argument is taken as the program's file unless it is empty or starts with
            // '-'. Thus "--vertex-program cube.qdo" consumes the object and leaves no positional,
            // which readRequest explains; a file whose name starts with '-' needs the "=" form.
            const bool fileFollows =
                i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-';
            rewritten.push_back("--vertex-program=" + (fileFollows ? args[++i] : std::string()));
        } else {
            rewritten.push_back(arg);
        }
    }
    return true;
}

// The whole text must be one number: "1.5x" fails because parsing stops before the end, and a
// leading space or '+' is not accepted. from_chars does read "inf" and "nan", so finiteness is
// tested separately. The decimal point does not depend on the locale.
bool parseFloat(float& value, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty() && std::isfinite(value);
}

// Splits "a,b,c" into exactly count finite floats.
bool parseFloatList(std::optional<float>* values, size_t count, const std::string& text) {
    // Values are stored as they are parsed, so a failure may leave the first ones set; callers
    // drop the whole request in that case.
    size_t begin = 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t comma = text.find(',', begin);
        const bool last = k + 1 == count;
        // A comma must follow every number but the last, and none may follow that one. With count
        // 3, "1,2" fails at k = 1 for want of a comma and "1,2,3,4" fails at k = 2 for having one.
        if (last != (comma == std::string::npos)) return false;
        float value = 0.0f;
        if (!parseFloat(value, text.substr(begin, last ? std::string::npos : comma - begin)))
            return false;
        values[k] = value;
        // In the last round comma is npos and the sum wraps to 0, which does no harm because the
        // loop ends there.
        begin = comma + 1;
    }
    return true;
}

// A negative number parses but fails the range test, as does 0. The side may already be
// overwritten when this returns false, so it must not be used then.
bool parseSide(int& side, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, side);
    return error == std::errc() && last == end && !text.empty() && side >= 1 &&
           side <= kMaxFrameSide;
}

// Splits at the first lower-case 'x'. In "640x480x2" the second part is "480x2", which parseSide
// rejects because it is not a number to its end.
bool parseSize(int& width, int& height, const std::string& text) {
    const size_t cross = text.find('x');
    return cross != std::string::npos && parseSide(width, text.substr(0, cross)) &&
           parseSide(height, text.substr(cross + 1));
}

// Being unsigned, the parse rejects "-1" and anything above 32 bits. Whether the entry exists can
// be told only once the object is loaded, so prepareResult checks that.
bool parseStage(uint32_t& stage, const std::string& text) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, stage);
    return error == std::errc() && last == end && !text.empty();
}

// Returns kExitOk, or the code of the usage error it reported.
int readCameraOptions(RenderRequest& request, const Arguments& parsed) {
    if (parsed.has("--turn") && !parseFloatList(request.turn, 3, parsed.value("--turn")))
        return usageError(kName, "--turn needs three numbers Y,X,Z (degrees)");
    if (parsed.has("--pan") && !parseFloatList(request.pan, 2, parsed.value("--pan")))
        return usageError(kName, "--pan needs two numbers X,Y");
    if (parsed.has("--distance")) {
        float distance = 0.0f;
        if (!parseFloat(distance, parsed.value("--distance")))
            return usageError(kName, "--distance needs a number");
        request.distance = distance;
    }
    return kExitOk;
}

int readStageOptions(RenderRequest& request, const Arguments& parsed) {
    // Both options choose the mesh placed in object.result, so only one of them can apply.
    if (parsed.has("--stage") && parsed.has("--morph"))
        return usageError(kName, "--stage and --morph exclude each other");
    if (parsed.has("--stage")) {
        uint32_t stage = 0;
        if (!parseStage(stage, parsed.value("--stage")))
            return usageError(kName, "--stage needs an entry index (0, 1, ...)");
        request.stage = stage;
    }
    if (parsed.has("--morph")) {
        float morph = 0.0f;
        // parseFloat has already refused NaN, which would pass both comparisons.
        if (!parseFloat(morph, parsed.value("--morph")) || morph < 0.0f || morph > 1.0f)
            return usageError(kName, "--morph needs a number from 0 to 1");
        // The product is formed in double and rounded to the nearest step: with the 10000 steps
        // named in the help, 0.25 gives 2500 and 0.00006 gives 1. The range check above keeps the
        // result within the slider.
        request.sliderPosition = static_cast<int>(std::lround(double{morph} * kStageSliderMaximum));
    }
    return kExitOk;
}

// Compares the output with the input paths, so readRequest must have stored those in the request
// before calling this.
int readOutputOptions(RenderRequest& request, const Arguments& parsed) {
    request.outPath = parsed.value("--out");
    if (request.outPath.empty()) return usageError(kName, "missing --out IMAGE");
    // An explicit --format wins over the extension: "shot.tga" with "--format png" holds a PNG.
    // Without it "shot.TGA" gives TGA, as the extension is compared in lower case, and any other
    // extension gives PNG.
    const std::string format = parsed.has("--format") ? parsed.value("--format")
                               : lowerExtension(request.outPath) == ".tga" ? "tga"
                                                                           : "png";
    if (format == "png")
        request.format = ImageFormat::Png;
    else if (format == "tga")
        request.format = ImageFormat::Tga;
    else
        return usageError(kName, "unknown --format " + format + " (png or tga)");
    if (parsed.has("--size") && !parseSize(request.width, request.height, parsed.value("--size")))
        return usageError(kName, "--size needs WxH, each from 1 to " +
                                     std::to_string(kMaxFrameSide) + " (e.g. 640x480)");
    // The library and the program are optional, so empty paths are skipped. The test runs before
    // anything is loaded or drawn.
    for (const std::string& input :
         {request.objectPath, request.libraryPath, request.vertexProgramPath}) {
        if (!input.empty() && sameFile(request.outPath, input))
            return usageError(kName, "--out " + request.outPath + " is the input file " + input);
    }
    return kExitOk;
}

int readRequest(RenderRequest& request, const Arguments& parsed) {
    if (parsed.positionals.size() != 1) {
        // "--vertex-program FILE.QDO" takes the object for the program's file.
        return usageError(kName, parsed.value("--vertex-program").empty()
                                     ? "expects one FILE.QDO"
                                     : "expects one FILE.QDO (FILE.VS goes right after "
                                       "--vertex-program, FILE.QDO before it)");
    }
    // The three input paths must be set before the steps below, since readOutputOptions compares
    // them with --out.
    request.objectPath = parsed.positionals[0];
    request.libraryPath = parsed.value("--library");
    request.bounds = parsed.has("--bounds");
    // Presence and path are kept apart: the option with an empty path asks for the default
    // program, while its absence asks for none.
    request.vertexProgram = parsed.has("--vertex-program");
    request.vertexProgramPath = parsed.value("--vertex-program");
    // The first step that fails ends the reading, so a call with several mistakes is told of one
    // at a time.
    for (auto step : {readOutputOptions, readCameraOptions, readStageOptions}) {
        const int code = step(request, parsed);
        if (code != kExitOk) return code;
    }
    return kExitOk;
}

// Evaluates the stack and puts the mesh the request shows into result.
// Returns kExitOk or the code of the error it reported.
int prepareResult(CModelObject& object, const RenderRequest& request) {
    // Tested before the costly evaluation. With 3 entries the last valid stage is 2; with an empty
    // stack even stage 0 is refused.
    if (request.stage && *request.stage >= object.entryCount()) {
        return usageError(kName, "stage " + std::to_string(*request.stage) +
                                     " does not exist: the mesh stack has " +
                                     std::to_string(object.entryCount()) +
                                     (object.entryCount() == 1 ? " entry" : " entries"));
    }
    const std::string outOfMemory = request.objectPath +
                                    ": the mesh stack cannot be evaluated "
                                    "(out of memory)";
    // Must come before the choice of stage or blend below, as both draw on the meshes of the
    // evaluated stack.
    if (!regenerateAll(object)) {
        reportError(kName, outOfMemory);
        return kExitUnreadable;
    }
    // An empty stack is no error: the frame is still drawn and written.
    if (object.entryCount() == 0) reportWarning(request.objectPath + " has an empty mesh stack");
    // Overwrites the finished object's mesh with the chosen entry's. Without --stage or --morph
    // the result stays as the evaluation left it.
    if (request.stage) shareGeometry(object.result, object.meshStack[*request.stage].mesh);
    if (request.sliderPosition) blendStackAt(object, *request.sliderPosition);
    return kExitOk;
}

int reportNoGl(const std::string& what) {
    reportError(kName, "no usable OpenGL: " + what);
    return kExitNoGl;
}

// Works on its own copy. Driver and compiler messages may span lines, and turning each newline
// into a space keeps a report on one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Initialises the renderer in the current context and chooses its vertex
// program. Returns kExitOk or the code of the error it reported.
int setUpRenderer(PreviewRenderer& renderer, const OffscreenContext& context,
                  const RenderRequest& request, const std::string& programText) {
    // The renderer looks up its GL functions by name through the offscreen context, so the context
    // has to exist first.
    const GlSetupReport report =
        renderer.init([&context](const char* name) { return context.procAddress(name); });
    const std::string driver = " (" + context.rendererDescription() + ")";
    // All messages are joined into one report: "a" and "b" become "a; b", followed by the driver's
    // description.
    if (!report.ok) {
        std::string what;
        for (const SetupMessage& message : report.messages)
            what += (what.empty() ? "" : "; ") + oneLine(message.text);
        return reportNoGl((what.empty() ? "the preview cannot be set up" : what) + driver);
    }
    if (!request.vertexProgram) return kExitOk;
    // Support for vertex programs is not part of report.ok. A driver without it can still draw the
    // plain preview, so its lack matters only when the option was given.
    if (!report.vertexProgramsAvailable)
        return reportNoGl("--vertex-program needs ARB_vertex_program, which the driver lacks" +
                          driver);
    // For the default program, the messages from init are searched for a compile error. No input
    // file is to blame for one, so it counts as unusable GL; a fault in the user's own file below
    // is an unreadable input instead.
    if (request.vertexProgramPath.empty()) {
        for (const SetupMessage& message : report.messages) {
            if (message.caption == kCompileErrorCaption)
                return reportNoGl("the driver rejects the default vertex program: " +
                                  oneLine(message.text) + driver);
        }
        return kExitOk;
    }
    // Compiles the text that readVertexProgram loaded before GL was touched.
    const VertexProgramCompile compile = renderer.compileVertexProgram(programText);
    if (!compile.ok) {
        reportError(kName, request.vertexProgramPath + ": " + oneLine(compile.text));
        return kExitUnreadable;
    }
    return kExitOk;
}

// The turns are stored in the order of the option, Y before X: "10,20,30" sets angleY to 10,
// angleX to 20 and angleZ to 30. Values not given leave the camera's defaults alone.
void applyCamera(Camera& camera, const RenderRequest& request) {
    if (request.turn[0]) camera.angleY = *request.turn[0];
    if (request.turn[1]) camera.angleX = *request.turn[1];
    if (request.turn[2]) camera.angleZ = *request.turn[2];
    if (request.distance) camera.distance = *request.distance;
    if (request.pan[0]) camera.panX = *request.pan[0];
    if (request.pan[1]) camera.panY = *request.pan[1];
}

// Draws the frame; frame receives its RGB pixels, bottom row first.
int drawFrame(std::vector<uint8_t>& frame, CModelObject& object, const RenderRequest& request,
              const std::string& programText) {
    std::string error;
    // Declared before the renderer and therefore destroyed after it, so whatever the renderer
    // releases in its destructor still finds its context. Keep this order.
    const std::unique_ptr<OffscreenContext> context =
        OffscreenContext::create(request.width, request.height, error);
    if (!context) return reportNoGl(error);
    PreviewRenderer renderer;
    const int setUp = setUpRenderer(renderer, *context, request, programText);
    if (setUp != kExitOk) return setUp;
    // Size, settings, camera and uploads all have to be in place before the two frames below, as
    // nothing is adjusted between them.
    renderer.resize(request.width, request.height, false);
    renderer.settings.showBounds = request.bounds;
    renderer.settings.vertexProgramOn = request.vertexProgram;
    applyCamera(renderer.camera, request);
    renderer.uploadLibrary(object.textures);
    renderer.meshChanged();
    // Each frame starts from the GL state the one before left (texturing that
    // the uploads left enabled, the last layer's modes). The preview is seen
    // after many frames, so the frame read is the second one; the first only
    // sets the state it would leave.
    renderer.setStateOfFrame(object);
    renderer.drawFrame(object);
    // The pixels are copied out here, before the context goes away at the end of the function.
    // writeImage relies on the bottom row coming first.
    frame = context->readPixels(OffscreenContext::RowOrder::BottomFirst);
    return kExitOk;
}

int writeImage(const std::vector<uint8_t>& frame, const RenderRequest& request) {
    std::vector<uint8_t> bytes;
    // The TGA encoder takes the frame as it was read, without a TextureImage in between.
    if (request.format == ImageFormat::Tga) {
        bytes = EncodeTga(frame.data(), request.width, request.height);
    } else {
        // Bottom row first is the texture order that encodePng turns upright.
        TextureImage image;
        // Neither cast loses anything, since parseSide limits a side to 8192 and the defaults are
        // smaller.
        image.width = static_cast<uint16_t>(request.width);
        image.height = static_cast<uint16_t>(request.height);
        image.pixels = frame;
        std::string reason;
        if (!encodePng(bytes, image, reason, PngRowOrder::LastRowOnTop, PngEffort::Fastest)) {
            reportError(kName, reason);
            return kExitCannotWrite;
        }
    }
    std::string reason;
    // The image has been encoded in full by now, so an encoding failure leaves an existing output
    // file as it was.
    if (!writeFileAtomically(request.outPath, bytes, &reason)) {
        reportError(kName, reason);
        return kExitCannotWrite;
    }
    return kExitOk;
}

int readVertexProgram(std::string& text, const RenderRequest& request) {
    // Without a path the text stays empty, which is fine because setUpRenderer does not look at it
    // in that case.
    if (request.vertexProgramPath.empty()) return kExitOk;
    VsFileRead read = ReadVsFile(request.vertexProgramPath);
    if (!read.ok) {
        reportError(kName, read.error);
        return kExitUnreadable;
    }
    text = std::move(read.text);
    return kExitOk;
}

int runRender(const std::vector<std::string>& args) {
    std::vector<std::string> rewritten;
    if (!rewriteSwitches(rewritten, args)) return kExitUsage;
    Arguments parsed;
    // --bounds and --vertex-program can be listed like options with values only because
    // rewriteSwitches has attached one to each. It must therefore run first.
    if (!parseArguments(parsed, rewritten,
                        {"--out", "--size", "--turn", "--distance", "--pan", "--stage", "--morph",
                         "--bounds", "--vertex-program", "--library", "--format"},
                        kName)) {
        return kExitUsage;
    }
    // Answered before readRequest, so help works without an object or --out.
    if (parsed.help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    RenderRequest request;
    if (const int code = readRequest(request, parsed); code != kExitOk) return code;

    // Every input is read before GL is touched, so that a bad file is
    // reported as such on any machine.
    ObjectSession session;
    // A reference into the session, which must outlive every use of the object, drawing included.
    CModelObject& object = session.object();
    if (!readObjectWithLibrary(session, request.objectPath, request.libraryPath, kName))
        return kExitUnreadable;
    std::string programText;
    if (const int code = readVertexProgram(programText, request); code != kExitOk) return code;
    // Needs no GL either, so a stage that does not exist is reported even where no driver is
    // present.
    if (const int code = prepareResult(object, request); code != kExitOk) return code;

    std::vector<uint8_t> frame;
    if (const int code = drawFrame(frame, object, request, programText); code != kExitOk)
        return code;
    return writeImage(frame, request);
}

}  // namespace

const Command kRenderCommand = {
    kName, "draw one preview frame of a QDO offscreen and write it as PNG or TGA", kHelp,
    runRender};

}  // namespace vorpel::cli
