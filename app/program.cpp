#include "app/program.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/font_registry.h"
#include "app/game_modules.h"
#include "app/game_screen.h"
#include "app/host.h"
#include "app/load_report.h"
#include "app/title_restart.h"
#include "game/core/error_box.h"
#include "game/core/game_ini.h"
#include "game/core/main_interpreter.h"
#include "game/core/message_box.h"
#include "game/core/program_end.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/sound/midi_library.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/sdl_message_box.h"
#include "platform/window/window.h"

namespace vorn::app {
namespace {

namespace sfs = std::filesystem;

constexpr char kTestPlayWord[] = "Test_Of_Main";
constexpr int kWindowIconId = 101;

void TestLog(const char* utf8) {
    if (TestPlayFlag) LogAdd(text::Sjis(utf8));
}

void RestoreGraphicsCallback() { Modules().restoreGraphicsAfterDeviceLoss(); }

// The boxes of the start-up go to the window system: a real box on a
// display, standard error without one. No caller reads the answer: either
// button goes on.
void ShowSystemBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    // The log as the echo: a line per line of the box, none empty at
    // either end, and no byte that would steer a terminal showing the log.
    std::string logged = text::PrintableLine(caption);
    if (const std::string shown = window::ShownBoxText(text); !shown.empty())
        logged += (logged.empty() ? "" : "\n") + shown;
    if (!logged.empty()) LogAdd((logged + "\n").c_str());
    window::Current().MessageBox(caption, text,
                                 buttons == MessageBoxButtons::OkCancel ? window::MessageBoxButtons::kOkCancel
                                                                        : window::MessageBoxButtons::kOk,
                                 window::MessageBoxIcon::kNone);
}

// Set by a termination signal, for the rest of the process.
std::atomic<bool> terminationRequested{false};

// A termination signal, or the window closed from outside (its close
// button): either ends the game as the player asked it to end. Read where
// the start-up could otherwise go on into the library or the game, and
// where what the game meets on its way out would set how it ends.
bool Terminating() { return terminationRequested.load() || window::Current().Ending(); }

// Why the media library did not start, as the box and standard error say it.
struct StartFailure {
    const char* japanese;
    const char* english;
};

StartFailure StartFailureOf(LibraryInitFailure failure) {
    switch (failure) {
        case LibraryInitFailure::kAnotherCopy:
            return {"このディスプレイでは、もう一つのプレイヤーがすでに動いています",
                    "the game could not start: another copy of the player is already running on this display"};
        case LibraryInitFailure::kNoDisplay:
            return {"使えるディスプレイか映像ドライバーがありません",
                    "the game could not start: no usable display or video driver"};
        case LibraryInitFailure::kNoWindow:
            return {"ウインドウを作成できませんでした", "the game could not start: its window could not be made"};
        case LibraryInitFailure::kNoScreen:
            return {"画面を初期化できませんでした", "the game could not start: the screen could not be set up"};
        case LibraryInitFailure::kNone:
        case LibraryInitFailure::kOther: break;
    }
    return {"メディアライブラリを起動できませんでした", "the media library could not start"};
}

constexpr char kMissingDatabase[] = "the game ended: a database file is missing";

struct Run {
    const ProgramArguments& args;
    FontRegistry fonts;
    std::unique_ptr<GameScreen> screen;
    int startFlag = 0;
    bool libraryStarted = false;
    // Why the game ended because a file it needs could not be read (its box
    // has named the file); empty otherwise.
    std::string endedByData;

    // Records why the data ended the game, unless the player was already
    // ending: what the game meets on its way out (an event that runs on
    // into a missing map) does not change an end the player asked for.
    void EndByData(const char* why) {
        if (!Terminating()) endedByData = why;
    }

    // 0 when the game is ready to play (or the player is ending); else the
    // exit status of a game that could not start.
    int Start();
    int EnterGameFolder();
    void MainLoop();
    // Ends the library and what lives with it; `destroyScreen` is false on
    // the way out of a fatal error, which never returns to the screen.
    void Shutdown(bool destroyScreen);
};

int Run::EnterGameFolder() {
    const sfs::path given = args.gameFolder.empty() ? sfs::path(".") : sfs::path(args.gameFolder);
    std::error_code ec;
    sfs::path folder = sfs::absolute(given, ec).lexically_normal();
    if (ec) folder = given;
    // Fonts beside the program as the process found its folder, then those
    // of the data folder.
    fonts.RegisterFolder(sfs::current_path(ec).string(), "");
    if (std::string why = EnterFolder(folder); !why.empty()) return CannotStart("no game folder at " + why);
    fonts.RegisterFolder((folder / "Data").string(), "Data\\");
    // The folder's own bytes, whatever their encoding, in the form every
    // path of the game resolves through.
    ProgramFolder = fs::CurrentDirectory();
    if (ProgramFolder.empty() || ProgramFolder.back() != '\\') ProgramFolder += '\\';
    DataFolderPath = ProgramFolder + "Data\\";
    return 0;
}

int Run::Start() {
    TestPlayFlag = args.commandLine == kTestPlayWord ? 1 : 0;
    window::DesktopInfo desktop;
    const int desktopBits = window::Current().Desktop(&desktop) ? desktop.bits : 0;
    TestLog("Main 初期化開始\n");
    SetWindowIconID(kWindowIconId);
    SetUse3DFlag(1);
    DrawTransFlag = 1;

    if (int status = EnterGameFolder()) return status;
    TestLog("フォント読み込み完了\n");

    // A reader that fails has shown its box; one that only reports goes on.
    if (!LoadGameDat("Game.dat"))
        return CannotStart("could not be read: \"Game.dat\" (missing or damaged); the game could not start");
    SetAlwaysRunFlag(1);
    GameBasicData& basic = BasicData();
    if (!basic.String(kStringTitle).empty()) window::Current().SetDefaultBoxTitle(basic.String(kStringTitle));
    for (size_t i : {size_t{kSettingMoveSpeed1}, size_t{kSettingMoveSpeed2}}) {
        if (basic.settings.size() <= i) basic.settings.resize(i + 1, 0);
        if (basic.settings[i] < 4) basic.settings[i] = 4;
    }
    MidiAvailableFlag = 1;
    TestLog("ゲーム基本情報ファイル読み込み完了\n");
    SetOutputLogFlag(TestPlayFlag);

    const int colorBits = desktopBits == 16 ? 16 : 32;
    const int tile = basic.Setting(kSettingTileSize);
    if (tile == 32 || tile == 16) {
        TileSize = tile;
        DisplayScale = tile == 32 ? 1 : 2;
        SetScreenMode(640, 480, colorBits, 60);
    }
    FramesPerTick = 60 / basic.Setting(kSettingFrameRate);
    SetTileSizeDefaults(MainInterpreter(), TileSize);

    TestLog("第二次初期化　開始\n");
    CurrentHost().SetMainWindowText(text::Sjis("起動中です、この処理にはしばらく時間がかかることがあります"));
    int soft = 0, windowMode = 1, seAndBgm = 3, frameSkip = 0;
    ReadGameIni(startFlag, soft, windowMode, seAndBgm, frameSkip);
    SoftModeFlag = soft;
    WindowModeFlag = windowMode;
    SEandBGM = seAndBgm;
    FrameSkip = frameSkip;
    if (desktopBits == 24 && WindowModeFlag == 1) {
        WindowModeFlag = 0;
        ShowMessageBox(text::Sjis("24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制的に全画面で起動します。"),
                       text::Sjis("画面モード調整"), MessageBoxButtons::Ok);
    }
    ChangeWindowMode(WindowModeFlag);
    if (startFlag == -1) {
        ShowMessageBox(text::Sjis("これより、処理が高速な「3Dモード」でゲームの起動を行います。\nもし起動しなかった場合は、もう一度実行してください。\n次回実行時から、処理が安定している「ソフトウェアモード」で起動します。"),
                       std::string(text::Sjis("『")) + basic.String(kStringTitle) + text::Sjis("』 初回起動メッセージ"),
                       MessageBoxButtons::Ok);
    }
    // Ended while a notice waited: nothing started, nothing written.
    if (Terminating()) return 0;
    if (startFlag == 1 || SoftModeFlag == 1) {
        WriteGameIni(1, 1, 0);
        SoftModeFlag = 1;
        SetUse3DFlag(0);
        SetUseHardwareRenderFlag(0);
        DrawTransFlag = 1;
        if (System().platformId < kPlatformIdNt) {
            ShowMessageBox(text::Sjis("DirectDraw未使用で起動"), "", MessageBoxButtons::Ok);
            SetUseDirectDrawFlag(0);
        }
    } else {
        WriteGameIni(1, SoftModeFlag, 0);
    }

    InstallMediaHooks();
    if (LibraryInit() == -1) {
        if (Terminating()) return 0;  // its window was closed while it started
        const StartFailure why = StartFailureOf(GetLibraryInitFailure());
        // A player who started the game from a file manager sees only the box.
        ShowMessageBox(std::string(text::Sjis("起動に失敗しました\n")) + text::Sjis(why.japanese), text::Sjis("エラー"),
                       MessageBoxButtons::Ok);
        return CannotStart(why.english);
    }
    libraryStarted = true;
    // Ended while the library started (the window did not exist yet to be
    // closed): straight to the shutdown.
    if (Terminating()) return 0;
    SetErrorBoxScreen(MakeMediaErrorBoxScreen());
    // The library ends before the process does; then the closing line, as
    // every other end by the data has it.
    SetFatalEndHandler([this](int, const std::string& why) {
        Shutdown(false);
        if (Terminating()) std::exit(0);  // met on the way out: the player's end
        SayEnd(why);
    });
    if (basic.Setting(kSettingMidiUse) == 1) {
        const int device = basic.Setting(kSettingMidiDevice) == 0 ? -1 : -1000;
        if (CallGGSSetDevice(device, 0) != 0) {
            MidiAvailableFlag = 0;
            UnloadMidiDll();
        }
    }
    WriteGameIni(0, SoftModeFlag, 0);

    SetUseArchiveFlag(1);
    SetArchiveExtension("vorn");
    SetArchiveKeyString(basic.String(kStringArchiveKey).c_str());
    SetTransColor(254, 0, 254);
    WarnUnreadableArchives("vorn");
    // Damaged databases and common events have shown their boxes and play
    // goes on with what was read; a missing database file ends the game.
    if (!LoadGameDatabasesCounted()) {
        EndByData("the game could not start: a database file is missing");
        return 0;
    }
    // Ended while a report of the data waited: no first frame.
    if (Terminating()) return 0;
    screen = std::make_unique<GameScreen>();
    Modules().loadIconList();
    SetRestoreGraphCallback(&RestoreGraphicsCallback);
    TestLog("タイトル処理開始\n");
    return 0;
}

void Run::MainLoop() {
    bool firstPass = true;
    if (!TitleRestart(firstPass)) {
        EndByData(kMissingDatabase);
        return;
    }
    while (CurrentHost().ProcessMessage() == 0) {
        SystemState& sys = System();
        if (sys.SceneNumber == 1) screen->RunScene();
        const int32_t scene = System().SceneNumber;
        if (scene == 0) {
            System().restartFlag = 1;
            if (!TitleRestart(firstPass)) {
                EndByData(kMissingDatabase);
                return;
            }
        } else if (scene == -1) {
            if (screen->mapLoadFailed) EndByData("the game ended: a map could not be read");
            return;
        } else if (scene != 1) {
            LogFmtAdd("scene number %d has no scene; the game ends", scene);
            return;
        }
    }
}

void Run::Shutdown(bool destroyScreen) {
    SetFatalEndHandler(nullptr);
    CurrentHost().DeleteAllSounds();
    InitFontToHandle();
    SetErrorBoxScreen(nullptr);
    LibraryEnd();
    if (BasicData().Setting(kSettingMidiUse) == 1) UnloadMidiDll();
    fs::ChangeDirectory(ProgramFolder);
    WriteGameIni(0, SoftModeFlag, MainInterpreter().frameSkipMode);
    if (destroyScreen) screen.reset();
    fs::ChangeDirectory(ProgramFolder);
    fonts.RemoveAll();
}

}  // namespace

int RunProgram(const ProgramArguments& arguments) {
    MessageBoxSink previous = SetMessageBoxSink(&ShowSystemBox);
    // Until the game's title is read.
    window::Current().SetDefaultBoxTitle(kProgramName);
    int status = 0;
    {
        ErrorBoxEcho echo(&Terminating);
        Run run{arguments, {}, {}, 0, false, {}};
        status = run.Start();
        if (run.libraryStarted) {
            // No screen: the start-up ended early, by the player or the data.
            if (status == 0 && run.screen) run.MainLoop();
            run.Shutdown(true);
            if (!run.endedByData.empty()) status = SayEnd(run.endedByData);
        } else {
            run.fonts.RemoveAll();
        }
    }
    SetMessageBoxSink(std::move(previous));
    return status;
}

void RequestWindowClose() {
    terminationRequested = true;
    window::Current().EndMessageBoxes();
    window::Current().Post(window::MakeMessage(window::MessageType::kClose));
}

}  // namespace vorn::app
