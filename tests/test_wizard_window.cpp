// The real window under Xvfb, driven with xdotool, saving to the simulated gateway. Each test runs
// in a network namespace of its own (the test command wraps the binary), where the gateway listens
// on 127.0.0.1 port 80 and the kernel answers the echo requests; the X display is the namespace's
// own.
#include "echo_requests_ignored.h"
#include "jpeg_of_size.h"
#include "private_places.h"
#include "scratch_dir.h"
#include "simulated_gateway.h"
#include "window_manager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A started program, its standard output dropped, ended when the object is.
class Child {
public:
    explicit Child(std::vector<std::string> args, const fs::path& folder = {}) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }

    // The program's peak resident size so far, kB; 0 once it has ended.
    long PeakResidentKb() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; pid_ > 0 && std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }

    // Whether the program has ended by itself; its wait status then in status.
    bool Ended(int& status) {
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    // Sends the signal and returns the wait status once the program has ended.
    int End(int signalNumber) {
        int status = -1;
        if (pid_ > 0 && kill(pid_, signalNumber) == 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its standard output.
std::string Output(std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; rc == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (rc == 0) waitpid(pid, nullptr, 0);
    return output;
}

// Checks the condition until it holds, for a generous while; whether it came to hold.
template <class Condition>
bool Eventually(Condition condition) {
    for (int turn = 0; turn < 600; ++turn) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// Places in the window: the middle of the two fields and of the save button, as the sample CD's
// language.ini arranges the buttons.
struct Spot {
    int x, y;
};
constexpr Spot kUsername{262, 151}, kPassword{423, 151}, kSave{309, 180}, kClose{475, 15};
// The item list's field, the "Wireless" button, and on the wireless pane the network name and "OK".
constexpr Spot kItems{250, 99}, kWireless{227, 50}, kSsid{355, 96}, kWirelessOk{324, 175};
// The wireless pane's channel list.
constexpr Spot kChannel{330, 125};
// The second row of the open item list, which opens under its field.
constexpr Spot kSecondItem{250, 134};

// A screenshot's pixels, row by row.
struct Picture {
    struct Rgb {
        int r, g, b;
    };
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The window's pixels in a rectangle, the shot also kept as a picture file.
Picture Shoot(const std::string& window, const fs::path& file, int left, int top, int width, int height) {
    Output({"import", "-window", window, file.string()});
    const std::string ppm =
        Output({"convert", file.string(), "-crop",
                std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" +
                    std::to_string(top),
                "+repage", "-depth", "8", "ppm:-"});
    Picture picture;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255) return {};
    for (int i = 0; i < picture.width * picture.height; ++i) {
        const int r = in.get(), g = in.get(), b = in.get();
        picture.pixels.push_back({r, g, b});
    }
    return in ? picture : Picture{};
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!privatePlaces_) return SkipOrFail(privatePlaces_);
        fs::copy(SAMPLE_CD, cd_, fs::copy_options::recursive);
        fs::copy_file(SETUP_PROGRAM, cd_ / "setup");
        fs::copy_file(PLUGIN_LIBRARY, cd_ / "Plugin.dll");
        fs::create_directories(store_);
        fs::create_directories(temp_);
        fs::permissions(temp_, fs::perms::owner_all);  // whatever the umask: others may not write in it
        dir_.Write("password", "admin");
        // The toolkit keeps its preferences file under the home folder.
        setenv("HOME", dir_.path().c_str(), 1);
        StartDisplay();
    }

    void StartDisplay() {
        int numbers[2];
        ASSERT_EQ(pipe(numbers), 0);
        fcntl(numbers[0], F_SETFD, FD_CLOEXEC);
        // The server compiles its keymap into /var/lib/xkb/server-<number>.xkm, made exclusively,
        // and the displays of other tests have the same number: this one gets the folder to itself.
        ASSERT_TRUE(!fs::is_directory("/var/lib/xkb") || MountEmpty("/var/lib/xkb"))
            << "no folder of its own for the display's keymap: " << std::strerror(errno);
        // Only the abstract socket, which is the namespace's own: in a fresh namespace every display
        // number looks free, and a socket file would replace the one of another display. No reset
        // each time its last client leaves: a reset drops the clients still connecting, so that a
        // setup starting as the test's last xdotool ends could not open the display.
        display_ = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(numbers[1]),
                                                                    "-screen", "0", "800x600x24", "-nolisten", "tcp",
                                                                    "-nolisten", "unix", "-noreset"});
        close(numbers[1]);
        std::string number;
        char c;
        while (read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
        close(numbers[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    std::unique_ptr<SimulatedGateway> StartGateway(std::vector<std::string> switches) {
        std::vector<std::string> options = {"--store", store_.string(), "--username", "admin", "--password-file",
                                            (dir_.path() / "password").string()};
        options.insert(options.end(), switches.begin(), switches.end());
        return std::make_unique<SimulatedGateway>(options);
    }

    // Starts setup from the CD root and, once its window shows, types the user name and the
    // password; the window, or nothing when none showed.
    std::string StartSetup(const std::string& password) {
        std::string window = StartSetupWindow();
        if (!window.empty()) {
            TypeAt(window, kUsername, "demo.user");
            TypeAt(window, kPassword, password);
        }
        return window;
    }

    // Starts setup from the CD root; its window once it shows, or nothing.
    std::string StartSetupWindow() {
        // The save's temporary files, which hold the password, stay in the test's own folder.
        setup_ = std::make_unique<Child>(std::vector<std::string>{"env", "TMPDIR=" + temp_.string(), "./setup"}, cd_);
        EXPECT_TRUE(setup_->Started());
        std::string window;
        Eventually([&] { return !(window = VisibleWindow("^setup$")).empty(); });
        return window;
    }

    // The dark pixels in the item list's field left of its arrow, which are its caret's: the text
    // is olive on the info colour. -1 without a shot.
    static int CaretPixels(const std::string& window) {
        fs::create_directories(ARTIFACTS);
        const Picture field = Shoot(window, fs::path(ARTIFACTS) / "item-field.png", 183, 91, 278, 17);
        int dark = 0;
        for (const Picture::Rgb& p : field.pixels) dark += p.r < 64 && p.g < 64 && p.b < 64;
        return field.width == 278 ? dark : -1;
    }

    std::ptrdiff_t TemporaryFiles() const {
        return std::distance(fs::directory_iterator(temp_), fs::directory_iterator());
    }

    // The visible windows without a name, as an open list is; in the order of their ids, which a
    // window manager's restacking leaves alone.
    static std::string Nameless() {
        std::istringstream found(Output({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "^$"}));
        std::set<std::string> ids;
        for (std::string id; std::getline(found, id);) ids.insert(id);
        std::string windows;
        for (const std::string& id : ids) windows += id + "\n";
        return windows;
    }
    // The visible windows of that name.
    static std::size_t Visible(const std::string& name) {
        const std::string found = Output({"xdotool", "search", "--onlyvisible", "--name", name});
        return static_cast<std::size_t>(std::count(found.begin(), found.end(), '\n'));
    }
    static std::string VisibleWindow(const std::string& name) {
        std::istringstream found(Output({"xdotool", "search", "--onlyvisible", "--name", name}));
        std::string window;
        std::getline(found, window);
        return window;
    }
    static void ClickAt(const std::string& window, Spot spot) {
        Output({"xdotool", "mousemove", "--window", window, std::to_string(spot.x), std::to_string(spot.y), "click", "1"});
    }
    static void TypeAt(const std::string& window, Spot spot, const std::string& text) {
        ClickAt(window, spot);
        Type(text);
    }
    static void Type(const std::string& text) { Output({"xdotool", "type", "--delay", "20", text}); }
    static void Keys(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "20"});
        Output(keys);
    }
    // Clicks the field and opens its list with F4, then presses the keys; the nameless windows as
    // they were before it opened, which tell when it has closed, or nothing when none opened.
    static std::optional<std::string> OpenList(const std::string& window, Spot field,
                                               std::vector<std::string> keys = {}) {
        const std::string before = Nameless();
        ClickAt(window, field);
        keys.insert(keys.begin(), "F4");
        Keys(keys);
        if (!Eventually([&] { return Nameless() != before; })) return std::nullopt;
        return before;
    }

    // Waits until the saved document holds every text.
    bool Saved(const std::vector<std::string>& texts) {
        return Eventually([&] {
            const std::string text = FileBytes(store_ / "config.xml");
            for (const std::string& t : texts)
                if (text.find(t) == std::string::npos) return false;
            return true;
        });
    }

    // Starts the gateway, and setup with the user name and the password typed; clicks the field,
    // runs xdotool with the arguments and saves. Whether the saved document holds every text.
    bool SavedAfter(Spot field, const std::vector<std::string>& arguments, const std::vector<std::string>& texts) {
        fs::remove(store_ / "config.xml");
        auto gateway = StartGateway({});
        std::string window = StartSetup("secret");
        if (window.empty()) {
            ADD_FAILURE() << "no setup window";
            return false;
        }
        ClickAt(window, field);
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Output(command);
        ClickAt(window, kSave);
        const bool saved = Saved(texts);
        setup_.reset();
        return saved;
    }

    // Under the window manager that runs: starts the gateway and setup, and once the manager has
    // framed the window, opens its item list with the second item marked; then runs xdotool with
    // the arguments. The list must close choosing nothing, the keyboard go where `keyboard` (of the
    // window) tells, and the save send the first item.
    template <class Keyboard>
    void OpenItemListAndLeave(const std::vector<std::string>& arguments, Keyboard keyboard) {
        fs::remove(store_ / "config.xml");
        auto gateway = StartGateway({});
        std::string window = StartSetup("secret");
        ASSERT_FALSE(window.empty()) << "no setup window";
        // Framed, and in the manager's order of windows to switch to.
        ASSERT_TRUE(Eventually([&] {
            return Output({"xprop", "-id", window, "WM_STATE"}).find("Normal") != std::string::npos;
        })) << "the window is not managed";
        const std::optional<std::string> before = OpenList(window, kItems, {"Down"});
        ASSERT_TRUE(before) << "no list opened";
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Output(command);
        EXPECT_TRUE(Eventually([&] { return Nameless() == *before; })) << "the list stays open";
        EXPECT_TRUE(Eventually([&] { return keyboard(window); })) << "the keyboard is elsewhere";
        ClickAt(window, kSave);
        EXPECT_TRUE(Saved({"<type>PPPoE</type>", "<username>demo.user</username>"}))
            << FileBytes(store_ / "config.xml");
        setup_.reset();
    }

    // Setup's single-instance lock lives in places of the test's own, away from any other copy on
    // the machine; entered before the scratch folder is made in its /tmp.
    const Entry privatePlaces_ = EnterPrivatePlaces();
    ScratchDir dir_;
    fs::path cd_ = dir_.path() / "cd";
    fs::path store_ = dir_.path() / "store";
    fs::path temp_ = dir_.path() / "temp";
    std::unique_ptr<Child> display_;
    std::unique_ptr<Child> setup_;
};

TEST_F(WindowTest, TypedUserNameAndPasswordReachTheGateway) {
    auto gateway = StartGateway({});
    std::string window = StartSetup("pass word");
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kSave);

    const fs::path stored = store_ / "config.xml";
    EXPECT_TRUE(Eventually([&] {
        const std::string text = FileBytes(stored);
        return text.find("<username>demo.user</username>") != std::string::npos &&
               text.find("<password>pass word</password>") != std::string::npos;
    })) << FileBytes(stored);
    EXPECT_NE(FileBytes(stored).find("<ssid>HomeGateway</ssid>"), std::string::npos);
}

TEST_F(WindowTest, RefusedLoginShowsTheCommunicationBoxAndReturnsToTheSettings) {
    auto gateway = StartGateway({"--refuse-login"});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // The second press reaches the save button only when the settings came back.
        ClickAt(window, kSave);
        ASSERT_TRUE(Eventually([] { return !VisibleWindow("^Error:$").empty(); })) << "no box captioned Error:";
        Output({"xdotool", "key", "Return"});
        ASSERT_TRUE(Eventually([] { return VisibleWindow("^Error:$").empty(); }));
    }
    int logins = 0;
    for (const std::string& line : gateway->Stop()) logins += line.rfind("login:", 0) == 0;
    EXPECT_EQ(logins, 2);
    EXPECT_FALSE(fs::exists(store_ / "config.xml"));
}

TEST_F(WindowTest, SaveDrawsThePaneAndItsLinesWhileTheGatewayHoldsTheLogin) {
    auto gateway = StartGateway({"--login-silent"});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kSave);
    // The plug-in's login stands open while the gateway keeps its answer.
    ASSERT_TRUE(Eventually([] {
        return Output({"ss", "-Htn", "state", "established", "dport", "=", ":80"}).find("127.0.0.1:80") !=
               std::string::npos;
    })) << "no login reached the gateway";

    // The message pane in place of the settings: none of the fields' info colour, olive text in
    // its first line, and the lines of the stages before the login below it.
    fs::create_directories(ARTIFACTS);
    const fs::path shot = fs::path(ARTIFACTS) / "save-progress.png";
    constexpr int kPaneLeft = 169, kPaneTop = 32, kPaneWidth = 323, kPaneHeight = 164, kLineHeight = 15;
    int fieldPixels = 0, firstLinePixels = 0, lines = 0;
    EXPECT_TRUE(Eventually([&] {
        const Picture pane = Shoot(window, shot, kPaneLeft, kPaneTop, kPaneWidth, kPaneHeight);
        fieldPixels = firstLinePixels = lines = 0;
        bool inLine = false;
        for (int y = 0; y < pane.height; ++y) {
            int text = 0;
            for (int x = 0; x < pane.width; ++x) {
                const Picture::Rgb& p = pane.At(x, y);
                fieldPixels += p.r == 255 && p.g == 255 && p.b == 225;
                text += p.r < 200 && p.b < p.r - 40;
            }
            firstLinePixels += y < kLineHeight ? text : 0;
            lines += text > 0 && !inLine;
            inLine = text > 0;
        }
        return pane.width == kPaneWidth && fieldPixels == 0 && firstLinePixels > 20 && lines >= 4;
    })) << "field pixels " << fieldPixels << ", first line's text pixels " << firstLinePixels << ", lines " << lines
        << " in " << shot;

    // The save went no further than the login.
    const std::vector<std::string> requests = gateway->Stop();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("login: accepted", 0), 0u) << requests[0];
}

// A face that declares 65000 x 65000 pixels is refused before it is decoded: the file error, then
// the window with its built-in background. Decoding it would take 12 GB; the wait ends as soon as
// setup's memory runs away.
TEST_F(WindowTest, FaceDeclaringAHugeSizeShowsTheFileErrorThenTheWindow) {
    constexpr long kPeakLimitKb = 256 * 1024;
    const fs::path face = cd_ / "English" / "pics" / "E_FACE.JPG";
    const std::string huge = WithDeclaredSize(FileBytes(face), 65000, 65000);
    ASSERT_NE(huge, FileBytes(face));
    std::ofstream(face, std::ios::binary | std::ios::trunc) << huge;
    const auto size = [](const std::string& window) {
        std::istringstream geometry(Output({"xdotool", "getwindowgeometry", "--shell", window}));
        std::string width, height;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) width = line.substr(6);
            if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
        }
        return width + "x" + height;
    };

    setup_ = std::make_unique<Child>(std::vector<std::string>{"env", "TMPDIR=" + temp_.string(), "./setup"}, cd_);
    std::string box;
    Eventually([&] {
        return setup_->PeakResidentKb() > kPeakLimitKb ||
               (!(box = VisibleWindow("^setup$")).empty() && size(box) != "493x249");
    });
    ASSERT_LT(setup_->PeakResidentKb(), kPeakLimitKb);
    ASSERT_FALSE(box.empty()) << "no box";
    ASSERT_NE(size(box), "493x249") << "the window came before the box";
    std::istringstream extent(size(box));
    int width = 0, height = 0;
    char by = 'x';
    extent >> width >> by >> height;
    // The pointer's window has the keyboard.
    Output({"xdotool", "mousemove", "--window", box, std::to_string(width / 2), std::to_string(height / 2)});
    Output({"xdotool", "key", "Return"});

    std::string window;
    ASSERT_TRUE(Eventually([&] { return !(window = VisibleWindow("^setup$")).empty() && size(window) == "493x249"; }))
        << "no window after the box";
    // The green accent bar of the built-in background, at its lower left.
    fs::create_directories(ARTIFACTS);
    const fs::path shot = fs::path(ARTIFACTS) / "huge-face.png";
    Picture::Rgb accent{};
    EXPECT_TRUE(Eventually([&] {
        const Picture pixel = Shoot(window, shot, 138, 180, 1, 1);
        accent = pixel.width == 1 ? pixel.At(0, 0) : Picture::Rgb{};
        return accent.r < 100 && accent.g > 130;
    })) << "rgb " << accent.r << " " << accent.g << " " << accent.b << " in " << shot;
    EXPECT_LT(setup_->PeakResidentKb(), kPeakLimitKb);
}

// The window takes no input while the save runs: a click on "X" waits, meets the modal box of the
// failed echo check and is dropped there, as at a disabled owner window; the wizard runs on.
TEST_F(WindowTest, AClickOnCloseDuringTheSaveRunsNoHandler) {
    // The echo check waits out its time for answers that never come.
    EchoRequestsIgnored ignored;
    ASSERT_TRUE(ignored.Applied());
    auto gateway = StartGateway({});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kSave);
    ClickAt(window, kClose);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        // A wizard that had taken the click mid-save has ended by the second press.
        if (press == 2) ClickAt(window, kSave);
        ASSERT_TRUE(Eventually([] { return !VisibleWindow("^Error:$").empty(); })) << "no box captioned Error:";
        Output({"xdotool", "key", "Return"});
        ASSERT_TRUE(Eventually([] { return VisibleWindow("^Error:$").empty(); }));
    }
    EXPECT_TRUE(gateway->Stop().empty());
}

TEST_F(WindowTest, PasswordFieldEditsTheTypedText) {
    auto gateway = StartGateway({});
    // A select-all replaced, deletions at the end and inside, a selection typed over, and a paste
    // (the clipboard's line end dropped).
    std::string window = StartSetup("wrong");
    ASSERT_FALSE(window.empty()) << "no setup window";
    Output({"xdotool", "key", "ctrl+a"});
    Output({"xdotool", "type", "--delay", "20", "secrets"});
    Output({"xdotool", "key", "BackSpace", "Home", "Delete", "shift+Right", "shift+Right"});
    Output({"xdotool", "type", "--delay", "20", "SE"});
    Output({"xdotool", "key", "End", "Left", "BackSpace"});
    Output({"sh", "-c", "printf '_p\\n' | xclip -selection clipboard >/dev/null 2>&1"});
    Output({"xdotool", "key", "ctrl+v"});
    ClickAt(window, kSave);

    const fs::path stored = store_ / "config.xml";
    EXPECT_TRUE(Eventually([&] { return FileBytes(stored).find("<password>SEr_pt</password>") != std::string::npos; }))
        << FileBytes(stored);
}

TEST_F(WindowTest, SetupEndedByASignalDuringTheSaveLeavesNoTemporaryFile) {
    // No time limit on the restart: the save holds until the signal comes.
    const fs::path index = cd_ / "English" / "index.ini";
    std::string text = FileBytes(index);
    const std::size_t limit = text.find("RestartTimeOut=5");
    ASSERT_NE(limit, std::string::npos);
    text.replace(limit, 16, "RestartTimeOut=0");
    std::ofstream(index, std::ios::binary | std::ios::trunc) << text;
    // SIGQUIT's core file would land in the CD folder.
    const rlimit noCore{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);

    for (int signalNumber : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(store_ / "config.xml");
        auto gateway = StartGateway({"--restart-silent"});
        std::string window = StartSetup("secret");
        ASSERT_FALSE(window.empty()) << "no setup window";
        ClickAt(window, kSave);
        // The upload has reached the gateway, so the save waits for the restart, its two files made.
        ASSERT_TRUE(Eventually([&] { return fs::exists(store_ / "config.xml") && TemporaryFiles() == 2; }));

        const int status = setup_->End(signalNumber);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_TRUE(fs::is_empty(temp_));
    }
}

// The desktop session ends: the display goes away while the gateway holds the login.
TEST_F(WindowTest, SetupEndedWithItsDisplayDuringTheSaveLeavesNoTemporaryFile) {
    auto gateway = StartGateway({"--login-silent"});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kSave);
    ASSERT_TRUE(Eventually([&] {
        return TemporaryFiles() == 2 && Output({"ss", "-Htn", "state", "established", "dport", "=", ":80"})
                                                .find("127.0.0.1:80") != std::string::npos;
    })) << "no login reached the gateway";

    display_->End(SIGTERM);
    // The login then fails at once, and the save's next line meets the closed display.
    gateway->Stop();
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return setup_->Ended(status); })) << "setup still runs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(fs::is_empty(temp_));
}

// Tab and Shift+Tab go round the fields of each pane in tab order, and a field entered by Tab
// has its whole text selected: where typed keys land shows where the focus went.
TEST_F(WindowTest, TabAndShiftTabCycleThroughTheFieldsOfBothPanes) {
    auto gateway = StartGateway({});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    // From the password: the item list, then round to the user name.
    Keys({"Tab", "Tab"});
    Type("tab");
    // Back through the item list to the password, then from the user name round to the item
    // list and forwards again to the user name.
    Keys({"shift+Tab", "shift+Tab"});
    Type("back");
    Keys({"shift+Tab", "shift+Tab", "Tab"});
    Type("cycle");

    // The wireless pane: network name, channel list, check box, and round.
    ClickAt(window, kWireless);
    ClickAt(window, kSsid);
    Keys({"ctrl+a"});
    Type("net");
    Keys({"Tab", "Tab", "Tab", "End"});
    Type("F");
    Keys({"shift+Tab", "shift+Tab", "Down", "shift+Tab", "End"});
    Type("B");
    ClickAt(window, kWirelessOk);
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<username>cycle</username>", "<password>back</password>", "<ssid>netFB</ssid>",
                       "<channel>7</channel>"}))
        << FileBytes(store_ / "config.xml");
}

// Down and Up, and the wheel over the field, choose the next and the previous item without
// wrapping; the chosen item's configuration is the one saved.
TEST_F(WindowTest, ItemChosenByKeysOrWheelIsTheOneSaved) {
    const struct {
        const char* what;
        std::vector<std::string> command;
        const char* saved;
    } cases[] = {
        {"Down stays at the last item", {"key", "Down", "Down", "Up"}, "<type>PPPoE</type>"},
        {"Up stays at the first item", {"key", "Up", "Down"}, "<type>PPPoA</type>"},
        {"the wheel stays at the last item", {"click", "--repeat", "2", "5", "click", "4"}, "<type>PPPoE</type>"},
        {"the wheel stays at the first item", {"click", "4", "click", "5"}, "<type>PPPoA</type>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SavedAfter(kItems, c.command, {c.saved, "<username>demo.user</username>"}))
            << FileBytes(store_ / "config.xml");
    }
}

// Enter changes nothing in a field: its text, its caret and the focus stay, so the letters after
// Return and after the keypad's Enter go on where they were.
TEST_F(WindowTest, EnterChangesNothingInAField) {
    const struct {
        const char* what;
        Spot field;
        std::vector<std::string> command;
        std::vector<std::string> saved;
    } cases[] = {
        {"user name",
         kUsername,
         {"key", "ctrl+a", "a", "b", "Return", "c", "d", "KP_Enter", "e", "f"},
         {"<username>abcdef</username>", "<password>secret</password>"}},
        {"password",
         kPassword,
         {"key", "ctrl+a", "p", "w", "KP_Enter", "Return", "d"},
         {"<username>demo.user</username>", "<password>pwd</password>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SavedAfter(c.field, c.command, c.saved)) << FileBytes(store_ / "config.xml");
    }
}

// On a display without window manager: after a click on a box's OK, typing goes on in the field
// that had the focus, wherever the pointer is.
TEST_F(WindowTest, TypingAfterABoxClosedByTheMouseLandsInTheFieldThatHadTheFocus) {
    auto gateway = StartGateway({});
    std::string window = StartSetupWindow();
    ASSERT_FALSE(window.empty()) << "no setup window";
    TypeAt(window, kPassword, "pw");
    ClickAt(window, kSave);  // with no user name
    std::string box;
    ASSERT_TRUE(Eventually([&] { return !(box = VisibleWindow("^Invalid Username:$")).empty(); }));
    std::istringstream geometry(Output({"xdotool", "getwindowgeometry", "--shell", box}));
    int x = 0, y = 0, width = 0, height = 0;
    for (std::string line; std::getline(geometry, line);) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") x = value;
        if (key == "Y") y = value;
        if (key == "WIDTH") width = value;
        if (key == "HEIGHT") height = value;
    }
    // OK lies in the middle of the box's bottom row.
    Output({"xdotool", "mousemove", std::to_string(x + width / 2), std::to_string(y + height - 23), "click", "1"});
    ASSERT_TRUE(Eventually([] { return VisibleWindow("^Invalid Username:$").empty(); }));
    Output({"xdotool", "mousemove", "0", "0"});
    Type("rd");
    TypeAt(window, kUsername, "demo.user");
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<username>demo.user</username>", "<password>pwrd</password>"}))
        << FileBytes(store_ / "config.xml");
}

// On a display without window manager, with the pointer away from the box: Return, the keypad's
// Enter and Escape close it, and typing goes on in the field that had the focus.
TEST_F(WindowTest, ABoxTakesTheKeyboardWhereverThePointerIs) {
    auto gateway = StartGateway({});
    std::string window = StartSetupWindow();
    ASSERT_FALSE(window.empty()) << "no setup window";
    TypeAt(window, kPassword, "p");
    for (const char* key : {"Return", "KP_Enter", "Escape"}) {
        SCOPED_TRACE(key);
        ClickAt(window, kSave);  // with no user name
        ASSERT_TRUE(Eventually([] { return !VisibleWindow("^Invalid Username:$").empty(); }));
        Output({"xdotool", "mousemove", "0", "0"});
        Keys({key});
        ASSERT_TRUE(Eventually([] { return VisibleWindow("^Invalid Username:$").empty(); }));
        Type("w");
    }
    TypeAt(window, kUsername, "demo.user");
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<username>demo.user</username>", "<password>pwww</password>"}))
        << FileBytes(store_ / "config.xml");
}

// With the item list open, Tab and Shift+Tab choose the marked item, as Enter does, close the
// list and go on in tab order: to the user name, and back from the item list to the password.
TEST_F(WindowTest, TabInTheOpenItemListChoosesTheMarkedItemAndGoesOn) {
    auto gateway = StartGateway({});
    std::string window = StartSetupWindow();
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kItems);
    Keys({"F4", "Down", "Tab"});
    Type("demo.user");
    Keys({"shift+Tab", "F4", "shift+Tab"});
    Type("secret");
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<type>PPPoA</type>", "<username>demo.user</username>", "<password>secret</password>"}))
        << FileBytes(store_ / "config.xml");
}

// With a list open, typing goes into the field and marks the first item that begins with its
// text, whatever the case, and PageDown moves the mark a page, the rows shown less one, and stops
// at the last item; Return chooses the marked item. On a CD with two more items "B" marks the
// third and "Br" the fourth; from channel 6 of the 8-row channel list two pages reach 13.
TEST_F(WindowTest, KeysInAnOpenListMarkTheItemThatReturnChooses) {
    std::string index = FileBytes(cd_ / "English" / "index.ini");
    const std::size_t count = index.find("ItemCount=2");
    ASSERT_NE(count, std::string::npos);
    index.replace(count, 11,
                  "ItemCount=4\nTitle3=Bonded ADSL lines\nDir3=PPPoE\nTitle4=Bridge to a router of your own\n"
                  "Dir4=Bridge");
    const std::size_t paths = index.find("UsernamePath1=");
    ASSERT_NE(paths, std::string::npos);
    index.insert(paths,
                 "UsernamePath4=gateway_config/wan/connection/ppp/username\n"
                 "WirelessChannelPath4=gateway_config/wlan/channel\n");
    dir_.Write("cd/English/index.ini", index);
    std::string config = FileBytes(cd_ / "English" / "PPPoE" / "config.xml");
    const std::size_t type = config.find("<type>PPPoE</type>");
    ASSERT_NE(type, std::string::npos);
    dir_.Write("cd/English/Bridge/config.xml", config.replace(type, 18, "<type>Bridge</type>"));

    auto gateway = StartGateway({});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    ClickAt(window, kItems);
    Keys({"F4"});
    Type("Br");
    Keys({"Return"});
    ClickAt(window, kWireless);
    ClickAt(window, kChannel);
    Keys({"alt+Down", "Page_Down", "Page_Down", "Return"});
    ClickAt(window, kWirelessOk);
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<type>Bridge</type>", "<channel>13</channel>", "<username>demo.user</username>"}))
        << FileBytes(store_ / "config.xml");
}

// With a list open, text that no item begins with, and an emptied field, mark no item: Return keeps
// the field's text and chooses nothing, so the save asks for a configuration and the wireless
// pane's OK for a channel; the field then still holds the text.
TEST_F(WindowTest, ReturnInAnOpenListKeepsTextThatNoItemBeginsWith) {
    const struct {
        const char* what;
        std::vector<Spot> before;  // clicks that lead to the field
        Spot field;
        std::vector<std::string> typing;  // xdotool's arguments, with the list open
        Spot confirm;
        const char* box;  // the name of the box that asks for an item
        const char* kept;
    } cases[] = {
        {"an item title no item begins with", {}, kItems, {"type", "pppoa"}, kSave, "^Note:$", "pppoa"},
        {"a title typed and erased", {}, kItems, {"key", "A", "D", "BackSpace", "BackSpace"}, kSave, "^Note:$", ""},
        {"the whole title deleted", {}, kItems, {"key", "Delete"}, kSave, "^Note:$", ""},
        {"a channel no item begins with", {kWireless}, kChannel, {"type", "9x"}, kWirelessOk, "^setup$", "9x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string window = StartSetup("secret");
        ASSERT_FALSE(window.empty()) << "no setup window";
        for (const Spot& spot : c.before) ClickAt(window, spot);
        const std::optional<std::string> lists = OpenList(window, c.field);
        ASSERT_TRUE(lists) << "no list opened";
        std::vector<std::string> typing = {"xdotool"};
        typing.insert(typing.end(), c.typing.begin(), c.typing.end());
        Output(typing);
        Keys({"Return"});
        ASSERT_TRUE(Eventually([&] { return Nameless() == *lists; })) << "the list stays open";
        const std::size_t boxes = Visible(c.box);
        ClickAt(window, c.confirm);
        EXPECT_TRUE(Eventually([&] { return Visible(c.box) > boxes; })) << "no box asks for an item";
        Keys({"Return"});
        ASSERT_TRUE(Eventually([&] { return Visible(c.box) == boxes; }));
        Keys({"End"});
        Type("q");
        Keys({"ctrl+a", "ctrl+c"});
        const std::string kept = std::string(c.kept) + "q";
        EXPECT_TRUE(Eventually([&] { return Output({"xclip", "-o", "-selection", "clipboard"}) == kept; }))
            << Output({"xclip", "-o", "-selection", "clipboard"});
        setup_.reset();
    }
}

// Only the left button chooses in an open list: a right or a middle click on a row leaves the list
// open with nothing chosen, and Escape then closes it: the first item is saved.
TEST_F(WindowTest, OnlyTheLeftButtonChoosesARowOfTheOpenList) {
    auto gateway = StartGateway({});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    const std::optional<std::string> before = OpenList(window, kItems);
    ASSERT_TRUE(before) << "no list opened";
    for (const char* button : {"3", "2"}) {
        SCOPED_TRACE(button);
        Output({"xdotool", "mousemove", "--window", window, std::to_string(kSecondItem.x),
                std::to_string(kSecondItem.y), "click", button, "sleep", "0.3"});
        EXPECT_NE(Nameless(), *before) << "the list closed";
    }
    Keys({"Escape"});
    ASSERT_TRUE(Eventually([&] { return Nameless() == *before; })) << "the list stays open";
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<type>PPPoE</type>", "<username>demo.user</username>"})) << FileBytes(store_ / "config.xml");
}

// While the item list is open, the keyboard is free for the window manager's keys, and its close
// request (Alt+F4 there) closes the list and the wizard.
TEST_F(WindowTest, TheOpenItemListLeavesTheWindowManagerItsKeysAndItsCloseRequest) {
    std::string window = StartSetupWindow();
    ASSERT_FALSE(window.empty()) << "no setup window";
    const std::optional<std::string> before = OpenList(window, kItems);
    ASSERT_TRUE(before) << "no list opened";
    EXPECT_TRUE(Eventually(KeyboardFree)) << "setup holds the keyboard";
    ASSERT_TRUE(RequestClose(window));
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return setup_->Ended(status); })) << "setup still runs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// When another window takes the keyboard (the user switches programs), the open item list
// closes choosing nothing, lets the pointer go and leaves the keyboard there, also where the
// wizard had a key newer than the switch: the next click saves the first item.
TEST_F(WindowTest, TheOpenItemListClosesWhenAnotherWindowTakesTheKeyboard) {
    auto gateway = StartGateway({});
    std::string window = StartSetup("secret");
    ASSERT_FALSE(window.empty()) << "no setup window";
    const std::optional<std::string> before = OpenList(window, kItems);
    ASSERT_TRUE(before) << "no list opened";
    OtherWindow other;
    Keys({"Down"});
    ASSERT_TRUE(other.TakeFocus());
    EXPECT_TRUE(Eventually([&] { return Nameless() == *before; })) << "the list stays open";
    EXPECT_TRUE(other.HasFocus()) << "setup took the keyboard back";
    ClickAt(window, kSave);

    EXPECT_TRUE(Saved({"<type>PPPoE</type>", "<username>demo.user</username>"})) << FileBytes(store_ / "config.xml");
}

// Another client's grab of the keyboard, as a window manager's for its own keys, closes the open
// item list; the field draws its caret only while its window has the keyboard.
TEST_F(WindowTest, TheFieldDrawsNoCaretWhileAnotherClientGrabsTheKeyboard) {
    std::string window = StartSetupWindow();
    ASSERT_FALSE(window.empty()) << "no setup window";
    // A caret and no selection: the click's, or End's where the open list hands it to the field.
    const std::optional<std::string> before = OpenList(window, kItems, {"End"});
    ASSERT_TRUE(before) << "no list opened";
    ASSERT_TRUE(Eventually([&] { return CaretPixels(window) > 0; })) << "no caret with the list open";
    {
        KeyboardGrab grab;
        ASSERT_TRUE(grab.Held());
        EXPECT_TRUE(Eventually([&] { return Nameless() == *before; })) << "the list stays open";
        EXPECT_TRUE(Eventually([&] { return CaretPixels(window) == 0; }))
            << CaretPixels(window) << " caret pixels while another client has the keyboard";
    }
    EXPECT_TRUE(Eventually([&] { return CaretPixels(window) > 0; })) << "no caret once the keyboard is back";
}

// Under a window manager, started on the test's display (the parameter), the user switches to
// another window with the open item list: by the manager's switch key, tapped or held, or by a
// press in that window. The list closes choosing nothing, and the other window has the keyboard.
class WindowManagerTest : public WindowTest, public testing::WithParamInterface<std::string> {};

TEST_P(WindowManagerTest, SwitchingToAnotherWindowClosesTheOpenItemListChoosingNothing) {
    // Made first: a manager that is starting may drop a window's request to be shown.
    OtherWindow other;
    Child manager({GetParam()});
    if (!manager.Started()) GTEST_SKIP() << GetParam() << " is not installed";
    ASSERT_TRUE(Eventually([&] { return other.Managed(); })) << GetParam() << " did not start";
    const struct {
        const char* what;
        std::vector<std::string> switching;  // xdotool's arguments
    } ways[] = {
        {"switch key tapped", {"key", "alt+Tab"}},
        {"switch key held", {"keydown", "alt", "sleep", "0.3", "key", "Tab", "sleep", "0.5", "keyup", "alt"}},
        {"a press in the other window", {"mousemove", "--window", other.Id(), "5", "5", "click", "1"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        OpenItemListAndLeave(way.switching, [&](const std::string&) { return other.HasFocus(); });
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest, testing::Values("openbox", "icewm"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Under icewm a press on its taskbar, on the empty part or on the clock, or on the bare desktop
// takes neither the keyboard nor a window of the wizard: the open item list closes choosing
// nothing, and the keyboard stays with the wizard.
TEST_F(WindowTest, APressOnIcewmsTaskbarOrTheDesktopClosesTheOpenItemListChoosingNothing) {
    OtherWindow other;
    Child manager({"icewm"});
    if (!manager.Started()) GTEST_SKIP() << "icewm is not installed";
    ASSERT_TRUE(Eventually([&] { return other.Managed(); })) << "icewm did not start";
    // The taskbar lies along the bottom of the 800 x 600 screen: right of the buttons of the two
    // windows, and the clock at the right end; the wizard's window in the middle.
    const struct {
        const char* what;
        Spot spot;  // on the screen
    } presses[] = {{"the taskbar's empty part", {600, 587}}, {"the clock", {756, 587}}, {"the desktop", {400, 500}}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        OpenItemListAndLeave({"mousemove", std::to_string(press.spot.x), std::to_string(press.spot.y), "click", "1"},
                             [](const std::string& window) {
                                 return Output({"xdotool", "getwindowfocus"}) == window + "\n";
                             });
    }
}

// On a display without window manager, the window takes the keyboard when it shows, wherever the
// pointer is: typing goes to the user name without a click, also after a box that came before the
// window (a face that cannot be read) was closed by Return.
TEST_F(WindowTest, TheWindowTakesTheKeyboardWhenItShows) {
    for (const bool boxFirst : {false, true}) {
        SCOPED_TRACE(boxFirst ? "a box first" : "the window first");
        if (boxFirst) fs::remove(cd_ / "English" / "pics" / "E_FACE.JPG");
        std::string window = StartSetupWindow();
        ASSERT_FALSE(window.empty()) << "no setup window";
        // Not earlier: the display resets its pointer when its last client has gone.
        Output({"xdotool", "mousemove", "0", "0"});
        if (boxFirst) {
            const std::string box = window;
            Keys({"Return"});
            ASSERT_TRUE(Eventually([&] { return !(window = VisibleWindow("^setup$")).empty() && window != box; }))
                << "no window after the box";
        }
        // It takes the keyboard once it is on the screen.
        EXPECT_TRUE(Eventually([&] { return Output({"xdotool", "getwindowfocus"}) == window + "\n"; }));
        Type("demo.user");
        ClickAt(window, kUsername);
        Keys({"ctrl+a", "ctrl+c"});
        EXPECT_TRUE(Eventually([] { return Output({"xclip", "-o", "-selection", "clipboard"}) == "demo.user"; }))
            << Output({"xclip", "-o", "-selection", "clipboard"});
        setup_.reset();
    }
}

}  // namespace
