// The Sound Scheme tab: the rows' enabling and colours, the defaults of a new session, the sound
// file choice through the open dialog, Try with blanks, a missing file, a real wave file made here
// and a file that is no sound; the event pictures from the image library.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <fstream>

#include "ConfigureFixture.h"
#include "ErrorBoxes.h"
#include "platform/qt/ImageLibrary.h"
#include "platform/sound/WaveFile.h"
#include "properties/qt/FieldColours.h"
#include "properties/qt/TTabSoundScheme.h"
#include "store/SessionValues.h"

using namespace zeltest;
using zel::sound::TSoundStatus;

namespace {

// A mono 16-bit PCM wave of the given length: a short tone.
std::string waveBytes(int milliseconds, uint32_t rate = 8000) {
    // At the default 8000 Hz, 250 ms give 2000 samples and so 4000 data bytes, two for each 16-bit
    // sample.
    const uint32_t samples = rate * uint32_t(milliseconds) / 1000;
    const uint32_t data = samples * 2;
    std::string b;
    // Appends the lowest byte first, so the numbers come out little-endian, as RIFF wants them,
    // whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    b += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 36 more header bytes plus the
    // samples. For 250 ms that is 4036 in a file of 4044 bytes.
    u32(36 + data);
    b += "WAVEfmt ";
    // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second, bytes per
    // sample, bits per sample. The bytes per second land at offset 28, where the header test
    // overwrites them by position, so the order and widths here must stay.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(data);
    // A 440 Hz sine at about a quarter of full scale. The step through int16_t keeps the negative
    // half waves; a negative double cast straight to uint16_t is undefined.
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    return b;
}

}  // namespace

TEST(WaveFile, HeaderGivesFormatAndLengthAndRefusesWhatIsNoWave) {
    const std::string wave = waveBytes(250);
    // The span only borrows the string's bytes. A temporary from substr lives until the end of the
    // full expression, long enough for the parse call; a span kept in a variable would dangle.
    auto span = [](const std::string& s) {
        return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    auto info = zel::sound::ParseWaveHeader(span(wave));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 8000u);
    // 4000 data bytes at 16000 bytes per second are 250 ms.
    EXPECT_EQ(info->durationMs(), 250u);
    // Cut data counts only what is there.
    auto cut = zel::sound::ParseWaveHeader(span(wave.substr(0, 44 + 800)));
    // 800 bytes behind the 44-byte header make 50 ms, although the header still announces 4000.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->durationMs(), 50u);
    // The rest of this copy stays a valid wave, so only the byte rate can be the cause of its
    // refusal.
    std::string badRate = wave;
    badRate[28] = badRate[29] = badRate[30] = badRate[31] = 0;  // byte rate 0
    for (const std::string& bad :
         {std::string(), std::string("RIFF"), std::string("just some text, not a sound at all"),
          wave.substr(0, 30), badRate, std::string("RIFF\4\0\0\0WAVEdata\0\0\0\0")})
        EXPECT_FALSE(zel::sound::ParseWaveHeader(span(bad)));
}

// Ties the configure fixture to one BELLWARD session. A test that needs stored values calls
// addBellward and sets them before openBellward, because the dialog reads them as it opens.
class SoundSchemeTab : public ConfigureTest {
  public:
    // The cast is unchecked and goes through the dialog, so the dialog must be open first.
    zel::TTabSoundScheme& page() {
        return *static_cast<zel::TTabSoundScheme*>(dialog->tab(zel::TSessionTab::SoundScheme));
    }
    // The pending events are worked off so that the page is really shown before a test sends
    // clicks to it.
    void openBellward() {
        open("BELLWARD", "2.4.0", "Default");
        dialog->showTab(zel::TSessionTab::SoundScheme);
        QCoreApplication::processEvents();
    }
    zel::reg::RegKey addBellward() { return addSession("BELLWARD", "2.4.0", "Default"); }
    // An absent value compares unequal to every text, so a check against a literal also proves
    // that the value exists.
    std::optional<std::string> bellwardText(const std::string& name) {
        return text(name, "BELLWARD", "2.4.0", "Default");
    }
    // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
    // when the path is returned. Binary mode keeps a sample byte of 0x0A from being turned into a
    // line end on Windows.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A disabled button ignores the click, so the row has to be switched on beforehand.
    void clickTry(const char* button) {
        QTest::mouseClick(field<QPushButton>(button), Qt::LeftButton);
    }
};

TEST_F(SoundSchemeTab, ANewSessionShowsTheDefaultFilesWithEveryRowOff) {
    openBellward();  // the session key is created with its defaults
    EXPECT_TRUE(dialog->isTabVisible(zel::TSessionTab::SoundScheme));
    const auto events = zel::SoundEvents();
    for (const auto& e : events) {
        SCOPED_TRACE(std::string(e.code));
        auto* check = field<QCheckBox>(std::string(e.checkBox).c_str());
        auto* file = edit(std::string(e.fileField).c_str());
        auto* tryButton = field<QPushButton>(std::string(e.tryButton).c_str());
        EXPECT_EQ(check->text().toStdString(), e.caption);
        EXPECT_FALSE(check->isChecked());
        // A tab stop, so that a keyboard user can switch the sound on.
        EXPECT_EQ(check->focusPolicy(), Qt::StrongFocus);
        // The default path depends on where the program runs, so it is worked out here and not
        // written as a literal.
        EXPECT_EQ(file->text().toStdString(), zel::DefaultSoundFile(e, zel::ProgramDirectory()));
        EXPECT_FALSE(file->isEnabled());
        EXPECT_FALSE(tryButton->isEnabled());
        EXPECT_EQ(tryButton->text(), "Try");
    }
    // Tab order: row by row, the check box, the file field and then its Try button.
    for (auto& e : events) {
        auto* file = edit(std::string(e.fileField).c_str());
        // The focus chain also holds widgets that are no tab stops, so this check is strict: even
        // a label between the two would fail it.
        EXPECT_EQ(field<QWidget>(std::string(e.checkBox).c_str())->nextInFocusChain(), file);
        EXPECT_EQ(file->nextInFocusChain(), field<QWidget>(std::string(e.tryButton).c_str()));
    }
    // Between rows only the next row's picture (no tab stop) may stand.
    auto nextStop = [](QWidget* w) {
        // Steps on at least once, so the start widget is not its own answer. Only the focus policy
        // counts, not whether the widget is enabled; the rows are all off here and would otherwise
        // be passed over.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextStop(field<QWidget>("cmdConInfo")), field<QWidget>("chkConWarning"));
    EXPECT_EQ(nextStop(field<QWidget>("cmdEvtEmail")), field<QWidget>("chkEmsInfo"));
    EXPECT_EQ(nextStop(field<QWidget>("cmdExecute")), field<QWidget>("chkLogTo"));
}

TEST_F(SoundSchemeTab, LogToUncheckedAndCheckedAndOkStoresEveryRow) {
    addBellward().setString("Snd LT", "1");
    openBellward();
    const QColor window = zel::WindowColour();
    const QColor tab = page().palette().color(QPalette::Window);
    // If both colours were the same, the checks below could not tell an enabled field from a
    // disabled one.
    ASSERT_NE(window, tab);
    EXPECT_TRUE(field<QCheckBox>("chkLogTo")->isChecked());
    EXPECT_TRUE(edit("cboLogTo")->isEnabled());
    EXPECT_EQ(zel::FieldColour(edit("cboLogTo")), window);

    clickBox("chkLogTo");
    EXPECT_FALSE(edit("cboLogTo")->isEnabled());
    EXPECT_FALSE(field<QWidget>("cmdLogTo")->isEnabled());
    EXPECT_EQ(zel::FieldColour(edit("cboLogTo")), tab);
    clickBox("chkLogTo");
    EXPECT_TRUE(edit("cboLogTo")->isEnabled());
    EXPECT_TRUE(field<QWidget>("cmdLogTo")->isEnabled());
    EXPECT_EQ(zel::FieldColour(edit("cboLogTo")), window);
    // The other rows did not move.
    EXPECT_FALSE(edit("cboExecute")->isEnabled());

    clickBox("chkConInfo");
    setText("cboConInfo", "/sounds/missing.wav");  // OK stores any path
    clickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(bellwardText("Snd CI"), "1");
    EXPECT_EQ(bellwardText("Snd CI Play"), "/sounds/missing.wav");
    EXPECT_EQ(bellwardText("Snd LT"), "1");
    // This row was never touched, yet it has to read "0" and not be missing.
    EXPECT_EQ(bellwardText("Snd EX"), "0");
}

TEST_F(SoundSchemeTab, TheEllipsisChoosesAFileThroughTheOpenDialog) {
    addBellward().setString("Snd CW", "1");
    openBellward();
    setText("cboConWarning", "/old/bong.wav");
    // The answers are used up in order: the first trigger gets a path, the second a cancel.
    ui.answerFiles({std::string("/new/chime.wav"), std::nullopt});
    QAction* browse = edit("cboConWarning")->findChild<QAction*>("cboConWarningButton");
    ASSERT_TRUE(browse);
    browse->trigger();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].filter, "Sounds (*.wav)|*.wav");
    // The dialog starts from the path that is in the field at that moment, not from the stored
    // one.
    EXPECT_EQ(ui.fileRequests[0].fileName, "/old/bong.wav");
    EXPECT_TRUE(ui.fileRequests[0].fileMustExist);
    EXPECT_EQ(edit("cboConWarning")->text(), "/new/chime.wav");
    browse->trigger();  // cancelled: unchanged
    EXPECT_EQ(edit("cboConWarning")->text(), "/new/chime.wav");
    // A combo edit is not trimmed by OK.
    setText("cboConWarning", " /new/chime.wav ");
    clickOk();
    EXPECT_EQ(bellwardText("Snd CW Play"), " /new/chime.wav ");
}

TEST_F(SoundSchemeTab, TryWithBlanksAMissingFileAWaveFileAndAFileThatIsNoSound) {
    auto key = addBellward();
    // Without its flag a row is off and its Try button takes no click; the loop below uses only
    // the critical row.
    for (const char* flag : {"Snd CI", "Snd CW", "Snd CC", "Snd EM"}) key.setString(flag, "1");
    openBellward();
    const std::string wave = writeFile("tone.wav", waveBytes(120));
    const std::string noise = writeFile("noise.wav", "this is text, not a wave file");
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> messages;
        std::vector<TSoundStatus> statuses;  // empty: nothing played
    } cases[] = {
        {"blanks", "   ", {}, {}},
        {"empty", "", {}, {}},
        {"missing file", dir.file("nowhere.wav"),
         {"Sound Scheme Try Error:\r\nFile \"" + dir.file("nowhere.wav") +
          "\" does not exist. Please select a file that exists."},
         {}},
        {"a folder is no file", dir.file(""),
         {"Sound Scheme Try Error:\r\nFile \"" + dir.file("") +
          "\" does not exist. Please select a file that exists."},
         {}},
        // A machine without a sound device (CI) reports that; with one, the tone plays or the
        // wait ends at its bound. Either way nothing is shown.
        {"wave file", wave, {}, {TSoundStatus::played, TSoundStatus::noDevice, TSoundStatus::timedOut}},
        {"no sound", noise, {}, {TSoundStatus::notPlayable}},
    };
    // Both cases with a status come last, so an empty status in the others cannot show whether an
    // earlier one is cleared. A silent case added after them would also depend on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        setText("cboConCritical", QString::fromStdString(c.path));
        clickTry("cmdConCritical");
        EXPECT_EQ(errorBoxTexts(ui), c.messages);
        if (c.statuses.empty()) {
            EXPECT_FALSE(page().lastTryStatus());
        } else {
            ASSERT_TRUE(page().lastTryStatus());
            // The wave case passes with three different outcomes, so the log tells which one this
            // machine gave.
            std::cerr << c.name << ": " << zel::sound::SoundStatusName(*page().lastTryStatus())
                      << "\n";
            EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), *page().lastTryStatus()),
                      c.statuses.end())
                << zel::sound::SoundStatusName(*page().lastTryStatus());
        }
    }
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SoundSchemeTab, BellwardShowsTheSoundPictureAndTheEightEventPictures) {
    // The library is a shared instance and has to be loaded before the dialog opens and fetches
    // its pictures. It stays loaded for the QMV session below, so the empty picture there comes
    // from the product and not from a missing library.
    ASSERT_TRUE(zel::ImageLibrary::instance().load(QStringLiteral(ZEL_BINARY_DIR "/zelimg.dll")));
    addBellward();
    openBellward();
    const QPixmap sound = field<QLabel>("imgSound")->pixmap();
    EXPECT_EQ(sound.size(), QSize(32, 32));
    for (const char* name : {"imgConInfo", "imgConWarning", "imgConCritical", "imgEvtEmail",
                             "imgEmsInfo", "imgEmsCritical", "imgExecute", "imgLogTo"}) {
        SCOPED_TRACE(name);
        const QPixmap pm = field<QLabel>(name)->pixmap();
        EXPECT_EQ(pm.size(), QSize(16, 16));
    }
    // The pictures differ from one another.
    EXPECT_NE(field<QLabel>("imgConInfo")->pixmap().toImage(),
              field<QLabel>("imgConCritical")->pixmap().toImage());
    // Products without the tab leave them empty.
    addSession("QMV", "3.1.0", "Prod");
    open();
    EXPECT_TRUE(field<QLabel>("imgConInfo")->pixmap().isNull());
}
