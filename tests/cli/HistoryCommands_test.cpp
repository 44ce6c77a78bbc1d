// zelsession history, undo and restore, run as a user runs them: every kind of change the command
// line and the start-up make is undone and redone back to byte-identical backups, and the
// refusals leave the registry as it was.
#include <gtest/gtest.h>

#include <functional>

#include "app/OwnVersion.h"
#include "app/UpgradeSessions.h"
#include "platform/registry/Registry.h"
#include "store/MakerRootKey.h"
#include "store/history/HistoryRetention.h"
#include "store/history/RecordedChange.h"
#include "support/ScriptedUiServices.h"
#include "support/ZelsessionFixture.h"

namespace {

using zel::reg::Hive;
using zel::reg::RegKey;
using Outcome = zeltest::CliOutcome;

// The root as a .reg file spells it, with the full name of the hive; kSessions below is the path
// used for reading keys through RegKey.
const std::string kRoot = "HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.";
const std::string kSessions = std::string(zel::kMakerRootKey) + "\\QMV\\3.1.0\\Sessions";

// REGEDIT4 and an empty line must come first in a .reg file of this format; the key sections
// follow.
std::string regFile(const std::string& body) {
    return "REGEDIT4\r\n\r\n" + body;
}
std::string key(const std::string& below) {
    return "[" + kRoot + "\\" + below + "]\r\n";
}
// A minus behind the opening bracket deletes the key together with everything below it.
std::string deleted(const std::string& below) {
    return "[-" + kRoot + "\\" + below + "]\r\n";
}

// Five sessions in two versions: Old in 3.0.0, and Fred, Mary, Lab and Default in 3.1.0. Fred
// carries what an undo could easily lose: a number (0x1b58 is 7000), a binary value and a subkey.
// Lab and Default are bare keys without values, which must come back too.
const std::string kBase = regFile(
    key("QMV\\3.0.0") + "\"CurrentSession\"=\"Old\"\r\n" + key("QMV\\3.0.0\\Sessions\\Old") +
    "\"Host_IP_Addr\"=\"10.0.0.9\"\r\n" + key("QMV\\3.1.0") + "\"CurrentSession\"=\"Fred\"\r\n" +
    key("QMV\\3.1.0\\Sessions\\Fred") +
    "\"Host_IP_Addr\"=\"10.0.0.1\"\r\n\"TcpIp_Port\"=dword:00001b58\r\n\"Odd\"=hex:00,01\r\n" +
    key("QMV\\3.1.0\\Sessions\\Fred\\DefaultACLs") + "\"1\"=\"a\"\r\n" +
    key("QMV\\3.1.0\\Sessions\\Mary") + "\"Host_IP_Addr\"=\"10.0.0.2\"\r\n" +
    key("QMV\\3.1.0\\Sessions\\Lab") + key("QMV\\3.1.0\\Sessions\\Default"));
const std::string kAdd = regFile(key("QMV\\3.1.0\\Sessions\\New") + "\"Server\"=\"$NEW\"\r\n");
// One value is overwritten and one removed, since `"Odd"=-` deletes a value. An undo therefore has
// to put back an old text as well as a missing binary value.
const std::string kChange =
    regFile(key("QMV\\3.1.0\\Sessions\\Fred") + "\"Host_IP_Addr\"=\"10.9.9.9\"\r\n\"Odd\"=-\r\n");
const std::string kDelete =
    regFile(deleted("QMV\\3.1.0\\Sessions\\Fred") + deleted("QMV\\3.1.0\\Sessions\\Mary"));
// Takes away the version's own CurrentSession along with its four sessions.
const std::string kDeleteVersion = regFile(deleted("QMV\\3.1.0"));

// A JSON reader just large enough to see that the listing is well-formed and to read it back.
struct Json {
    std::string text;  // a string, or a number's digits
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;
    // Looks through the fields in order. A missing name throws, so a test stops there with the
    // name instead of comparing against an empty node.
    const Json& operator[](const std::string& name) const {
        for (const auto& [n, v] : fields)
            if (n == name) return v;
        throw std::runtime_error("no field " + name);
    }
};

// A recursive-descent reader over a single position: value() calls itself for nested arrays and
// objects, and take() does the stepping over blanks and punctuation. What it cannot read raises an
// exception with the position. It keeps only a view, so the text must live until document() has
// returned; the Json it gives back owns its strings.
class JsonReader {
  public:
    explicit JsonReader(std::string_view s) : s_(s) {}
    Json document() {
        Json v = value();
        skip();
        // Anything but white space behind the value is an error, so two values in a row do not
        // pass as one document.
        if (i_ != s_.size()) fail();
        return v;
    }

  private:
    [[noreturn]] void fail() { throw std::runtime_error("bad JSON at " + std::to_string(i_)); }
    void skip() {
        while (i_ < s_.size() && std::string_view(" \t\r\n").find(s_[i_]) != std::string::npos)
            ++i_;
    }
    // Skips white space first, then steps over c if it is next. When it is not, the position stays
    // at the character found, and the caller can try another one.
    bool take(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    std::string string() {
        if (!take('"')) fail();
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            // JSON allows no raw control characters inside a string; finding one means the listing
            // failed to escape it.
            if (static_cast<unsigned char>(s_[i_]) < 0x20) fail();
            if (s_[i_] == '\\') {
                ++i_;
                if (i_ >= s_.size()) fail();
                if (s_[i_] == 'u') {
                    const std::string digits(s_.substr(i_ + 1, 4));
                    out += static_cast<char>(std::stoi(digits, nullptr, 16));
                    i_ += 4;
                } else {
                    // The character behind the backslash is kept as it is, which turns an escaped
                    // quote into a quote without ending the string.
                    out += s_[i_];
                }
            } else {
                out += s_[i_];
            }
            ++i_;
        }
        // The loop ends at a closing quote or at the end of the text; only the first lets this
        // pass, so an unterminated string fails.
        if (!take('"')) fail();
        return out;
    }
    Json value() {
        Json v;
        skip();
        if (take('[')) {
            // An empty array returns here, because the loop below insists on a value first and
            // after each comma. A trailing comma thus fails.
            if (take(']')) return v;
            do v.items.push_back(value());
            while (take(','));
            if (!take(']')) fail();
        } else if (take('{')) {
            if (take('}')) return v;
            do {
                std::string name = string();
                if (!take(':')) fail();
                v.fields.emplace_back(name, value());
            } while (take(','));
            if (!take('}')) fail();
        } else if (i_ < s_.size() && s_[i_] == '"') {
            v.text = string();
        } else {
            // Numbers are runs of digits. A sign, a fraction, true, false or null leaves the text
            // empty or something unread behind it, and the reader fails.
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))
                v.text += s_[i_++];
            if (v.text.empty()) fail();
        }
        return v;
    }
    // Not a copy: the caller's text has to outlive the reader.
    std::string_view s_;
    size_t i_ = 0;
};

class HistoryCommands : public zeltest::ZelsessionFixture {
  protected:
    // Runs a command that is expected to succeed. A failure is noted with the error text, but the
    // test goes on and gets the outcome all the same.
    Outcome ok(const zel::cli::Args& args) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        return r;
    }
    // The file's name matters, not just its content: the history entry is worded after it, as in
    // "Import of add.reg".
    void import(const std::string& name, const std::string& text) {
        ok({"import", write(name, text)});
    }
    // The backup of the product QMV, as bytes.
    std::string backup(const std::string& name) {
        const std::string file = dir.file(name);
        Outcome r = run({"export", "QMV", "-o", file});
        EXPECT_EQ(r.status, 0) << r.err;
        return readFile(file);
    }
    // The newest history entry's id, from the listing.
    std::string newestEntry() {
        // The listing starts with the newest entry and each line with its id, so the text before
        // the first tab is the id wanted. An empty listing gives an empty id.
        const std::string out = ok({"history"}).out;
        return out.substr(0, out.find('\t'));
    }
    // Fred's address now ("" when Fred does not exist).
    std::string address(const std::string& session) {
        auto hive = Hive::open(registry);
        // Reads the registry directly instead of going through a command. A session without an
        // address gives the same empty text as a missing one.
        auto k = RegKey::open(hive, kSessions + "\\" + session);
        return k && k->value("Host_IP_Addr") ? k->value("Host_IP_Addr")->text() : "";
    }
};

TEST_F(HistoryCommands, UndoGivesBackTheBackupBeforeAndItsUndoTheBackupAfter) {
    struct Kind {
        const char* name;
        std::function<void()> setUp;  // made before state A
        std::function<void()> change;
        bool undoById;  // the undo stack's top is not the change itself
    };
    // Each change leads from state A to state B. The last kind is itself an undo: setUp adds the
    // session New, the change takes it away again, and undoing that entry by its id has to bring
    // New back.
    const std::vector<Kind> kinds = {
        {"import that adds", [] {}, [&] { import("add.reg", kAdd); }, false},
        {"import that changes", [] {}, [&] { import("change.reg", kChange); }, false},
        {"import that deletes sessions", [] {}, [&] { import("delete.reg", kDelete); }, false},
        {"import that deletes a version", [] {}, [&] { import("version.reg", kDeleteVersion); },
         false},
        {"version upgrade", [] {},
         [&] {
             // The upgrade asks its question through the user interface; the scripted one answers
             // yes, so that the upgrade goes ahead without a window.
             zeltest::ScriptedUiServices ui;
             ui.answerMessages({zel::MsgResult::yes});
             zel::TSessionLocator next;
             next.setInternalName("zelQMV");
             next.setProductVersion("3.2.0.1");
             zel::UpgradeSessions(next, Hive::open(registry));
         },
         false},
        {"restore", [&] { import("delete.reg", kDelete); },
         [&] {
             ok({"restore", "QMV", "3.1.0", "Fred"});
         },
         false},
        {"undo, undone by a redo", [&] { import("add.reg", kAdd); }, [&] { ok({"undo"}); }, true},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A registry file of its own for each kind keeps the histories apart. The member is
        // assigned too, because code that opens the hive directly goes by it.
        use(registry = dir.file(std::string(kind.name) + ".db"));
        import("base.reg", kBase);
        kind.setUp();
        const std::string a = backup("a.reg");
        kind.change();
        const std::string b = backup("b.reg");
        // If the change did nothing, the comparisons below would hold without any undo at work.
        ASSERT_NE(a, b);
        if (kind.undoById) {
            // Taking a backup adds no history entry, so the newest one is still the change just
            // made.
            ok({"undo", newestEntry()});
        } else {
            ok({"undo"});
        }
        EXPECT_TRUE(backup("a2.reg") == a) << "the backup after the undo is the one before";
        // The newest entry is now the undo itself, and undoing it brings state B back. That reads
        // as "Redo", except where the change was already an undo.
        Outcome redo = ok({"undo", newestEntry()});
        EXPECT_EQ(redo.out.rfind(kind.undoById ? "Undo " : "Redo ", 0), 0u) << redo.out;
        EXPECT_TRUE(backup("b2.reg") == b) << "the backup after the redo is the one after";
    }
}

TEST_F(HistoryCommands, HistoryListsNewestFirstNarrowedToAProductVersionOrSession) {
    import("base.reg", kBase);
    import("change.reg", kChange);
    import("add.reg", kAdd);
    Outcome all = ok({"history"});
    // id, local time, words, sessions; newest first.
    EXPECT_NE(all.out.find("\tImport of add.reg\tQMV 3.1.0 New\n"), std::string::npos) << all.out;
    // A smaller position in the output means nearer to the top: add.reg, then change.reg, then
    // base.reg, the reverse of the order of import.
    EXPECT_LT(all.out.find("Import of add.reg"), all.out.find("Import of change.reg"));
    EXPECT_LT(all.out.find("Import of change.reg"), all.out.find("Import of base.reg"));
    EXPECT_NE(all.out.find("\tImport of base.reg\t5 sessions: QMV 3.0.0 Old, "), std::string::npos)
        << "more than four sessions: their number, the first few and the rest counted";
    // The base import touched five sessions: three are named and two counted.
    EXPECT_NE(all.out.find(" and 2 more\n"), std::string::npos) << all.out;

    Outcome fred = ok({"history", "qmv", "3.1.0", "FRED"});
    // add.reg touched only the session New, so it must not show up in Fred's history; change.reg
    // did touch Fred.
    EXPECT_EQ(fred.out.find("add.reg"), std::string::npos) << fred.out;
    EXPECT_NE(fred.out.find("change.reg"), std::string::npos) << fred.out;
    EXPECT_EQ(ok({"history", "QMV", "3.0.0"}).out.find("change.reg"), std::string::npos);

    Outcome json = ok({"history", "QMV", "--json"});
    const Json list = JsonReader(json.out).document();
    ASSERT_EQ(list.items.size(), 3u) << json.out;
    // Ids grow with time, so the newest entry, listed first, has the larger one.
    EXPECT_GT(std::stoll(list.items[0]["id"].text), std::stoll(list.items[1]["id"].text));
    EXPECT_EQ(list.items[0]["what"].text, "Import of add.reg");
    EXPECT_EQ(list.items[0]["action"].text, "import");
    // Date 10, the T, time 8 and offset 6 characters make 25.
    EXPECT_EQ(list.items[0]["when"].text.size(), 25u) << "2026-12-18T10:49:03+01:00";
    EXPECT_EQ(list.items[2]["sessions"].items.size(), 5u) << "--json names every session";
    import("quote.reg", regFile(key("QMV\\3.1.0\\Sessions\\Say \"hi\"")));
    // The quotes in the name have to survive escaping in the listing and reading back here. The
    // command's outcome is a temporary that lives until the statement ends, long enough for the
    // reader's view of it.
    const Json quoted =
        JsonReader(ok({"history", "QMV", "3.1.0", "Say \"hi\"", "--json"}).out).document();
    ASSERT_EQ(quoted.items.size(), 1u);
    EXPECT_EQ(quoted.items[0]["sessions"].items.at(0).text, "QMV 3.1.0 Say \"hi\"");

    // A session gone now still has its history; a name nothing knows is refused as export does.
    import("delete.reg", kDelete);
    EXPECT_NE(ok({"history", "QMV", "3.1.0", "Mary"}).out.find("delete.reg"), std::string::npos);
    Outcome unknown = run({"history", "QMV", "9.9.9"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "zelsession history: no version 9.9.9\n");
    EXPECT_EQ(run({"history", "QMV", "a\\b"}).status, 1);
    EXPECT_EQ(run({"history", "--bogus"}).status, 2);
}

TEST_F(HistoryCommands, UndoRefusesWhatWouldLoseALaterChange) {
    // An empty history is a refusal with a message of its own, not a success that did nothing.
    EXPECT_EQ(run({"undo"}).err, "zelsession undo: there is nothing to undo\n");
    EXPECT_EQ(run({"undo"}).status, 1);
    import("base.reg", kBase);
    const std::string first = newestEntry();
    import("change.reg", kChange);
    const std::string change = newestEntry();
    import("change2.reg", regFile(key("QMV\\3.1.0\\Sessions\\Fred") + "\"Server\"=\"$B\"\r\n"));
    const std::string before = backup("before.reg");

    // A later entry touched Fred: named, with its words.
    Outcome later = run({"undo", change});
    EXPECT_EQ(later.status, 1);
    EXPECT_NE(later.err.find("later entries changed the same sessions: " + newestEntry() +
                             " (Import of change2.reg). Undo those first."),
              std::string::npos)
        << later.err;
    // A well-formed number without an entry is reported by name, whereas x1 is no number at all
    // and counts as a wrong command line.
    EXPECT_EQ(run({"undo", "999"}).err, "zelsession undo: there is no history entry 999\n");
    EXPECT_EQ(run({"undo", "x1"}).status, 2);

    // Another program changed Fred since: named, and only --force overwrites it.
    {
        auto hive = Hive::open(registry);
        // Written past the commands, so the history has no entry for it. The undo can notice it
        // only by comparing Fred with the state it recorded.
        RegKey::open(hive, kSessions + "\\Fred")->setString("Comment_Remarks", "by hand");
    }
    const std::string outside = backup("outside.reg");
    Outcome asked = run({"undo"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find("another program or window: QMV 3.1.0 Fred. Nothing was undone; "
                             "--force undoes all the same."),
              std::string::npos)
        << asked.err;
    EXPECT_EQ(backup("after.reg"), outside);

    // A dry run names what would go back and changes nothing, the history included; it is
    // refused where the undo would be.
    const std::string listed = ok({"history"}).out;
    // Fred still differs from the recorded state, so even the dry run needs --force to get as far
    // as its preview.
    Outcome dry = ok({"undo", "--dry-run", "--force"});
    EXPECT_EQ(dry.out, "Undo Import of change2.reg (history entry " + newestEntry() +
                           ") would put back:\n  QMV 3.1.0 Fred: set back\n"
                           "Dry run: nothing was changed.\n");
    EXPECT_EQ(run({"undo", "--dry-run"}).status, 1);
    // --force overrides changes made outside the history, but not later history entries: Fred was
    // changed by two imports after the first one, so undoing that stays refused.
    EXPECT_EQ(run({"undo", first, "--dry-run", "--force"}).status, 1);
    EXPECT_EQ(backup("dry.reg"), outside);
    EXPECT_EQ(ok({"history"}).out, listed);

    Outcome forced = ok({"undo", "--force"});
    EXPECT_EQ(forced.out.rfind("Undo Import of change2.reg: history entry ", 0), 0u) << forced.out;
    EXPECT_NE(backup("forced.reg"), before);
    // Only change2.reg was undone. The address set by change.reg before it is still there.
    EXPECT_EQ(address("Fred"), "10.9.9.9");
}

TEST_F(HistoryCommands, RestoreBringsBackADeletedOrEarlierStateUnderAFreeName) {
    import("base.reg", kBase);
    import("delete.reg", kDelete);
    const std::string deleting = newestEntry();
    Outcome r = ok({"restore", "qmv", "3.1.0", "fred"});
    EXPECT_EQ(r.out.rfind("Restore session Fred: history entry ", 0), 0u) << r.out;
    // The address from the base import, as it stood when delete.reg removed Fred.
    EXPECT_EQ(address("Fred"), "10.0.0.1");

    // Mary's name taken by a new session: refused, with the way out.
    import("mary.reg",
           regFile(key("QMV\\3.1.0\\Sessions\\Mary") + "\"Host_IP_Addr\"=\"1.1.1.1\"\r\n"));
    Outcome taken = run({"restore", "QMV", "3.1.0", "Mary"});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.err,
              "zelsession restore: a session named Mary already exists in QMV 3.1.0; "
              "give another name with --as NEW\n");
    // Naming the entry does not help here: --at replaces the same session in place, and this Mary
    // was made anew after the deletion.
    EXPECT_EQ(run({"restore", "QMV", "3.1.0", "Mary", "--at", deleting}).status, 1)
        << "the Mary of now is another session";
    ok({"restore", "QMV", "3.1.0", "Mary", "--as", "Mary2"});
    // The restored copy has the deleted Mary's address, while the session that took her name keeps
    // its own.
    EXPECT_EQ(address("Mary2"), "10.0.0.2");
    EXPECT_EQ(address("Mary"), "1.1.1.1");
    // Mary2 exists by now, so a name given with --as is checked for being free like the original
    // one.
    EXPECT_EQ(run({"restore", "QMV", "3.1.0", "Mary", "--as", "Mary2"}).status, 1);

    // --at: the state before that entry, in place of the same session.
    import("change.reg", kChange);
    const std::string change = newestEntry();
    // The state before change.reg is the one with 10.0.0.1. Fred still exists and is the same
    // session, so he is set back without needing a new name.
    ok({"restore", "QMV", "3.1.0", "Fred", "--at", change});
    EXPECT_EQ(address("Fred"), "10.0.0.1");
    ok({"undo"});
    EXPECT_EQ(address("Fred"), "10.9.9.9") << "a restore is undone as any change";

    Outcome none = run({"restore", "QMV", "3.1.0", "Nobody"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("holds no deleted session QMV 3.1.0 Nobody"), std::string::npos)
        << none.err;
    EXPECT_EQ(run({"restore", "QMV", "3.1.0"}).status, 2);
    // A blank name is well-formed as a command line but invalid as a session, hence 1 and not 2.
    EXPECT_EQ(run({"restore", "QMV", "3.1.0", "Fred", "--as", " "}).status, 1);
}

TEST_F(HistoryCommands, BackupHoldsTheKeysAndNoHistory) {
    import("base.reg", kBase);
    import("change.reg", kChange);
    import("delete.reg", kDelete);
    // The steps cancel out. The first undo takes back the deletion, the second undoes that undo
    // and so deletes again, the third takes the deletion back once more. Mary2 is then restored
    // and removed by the last undo. What is left equals the base and change imports alone.
    ok({"undo"});
    ok({"undo", newestEntry()});
    ok({"undo"});
    ok({"restore", "QMV", "3.1.0", "Mary", "--as", "Mary2"});
    ok({"undo"});
    ASSERT_FALSE(ok({"history"}).out.empty());
    const std::string many = backup("many.reg");

    // The same keys in a hive that never kept any history.
    use(registry = dir.file("fresh.db"));
    // With recording off the same two imports leave no entries, which the empty listing below
    // confirms. It must be switched on again afterwards, since the setting lies outside this
    // fixture.
    zel::history::setRecordingEnabled(false);
    import("base.reg", kBase);
    import("change.reg", kChange);
    zel::history::setRecordingEnabled(true);
    EXPECT_TRUE(ok({"history"}).out.empty());
    // Equal bytes show that neither the history nor the detours taken through it leak into a
    // backup.
    EXPECT_TRUE(backup("fresh.reg") == many);
}

TEST_F(HistoryCommands, TheUtilitysSettingLimitsTheEntriesKept) {
    // The own version decides which key the settings are read from. It is shared state, so the old
    // one is kept here and put back at the end.
    const zel::TSessionLocator saved = zel::OwnVersionInfo();
    zel::SetOwnVersionInfo(zel::BuiltVersionInfo());
    // The section header below writes its own backslash before this path, so the path's first
    // character is cut off.
    const std::string window = zel::OwnVersionKeyPath().substr(1) + "\\Window";
    import("settings.reg", regFile("[HKEY_CURRENT_USER\\" + window +
                                   "]\r\n\"HistoryEntries\"=\"2\"\r\n"
                                   "\"HistoryDays\"=\"0\"\r\n"));
    for (const char* name : {"a.reg", "b.reg", "c.reg"})
        import(name, regFile(key("QMV\\3.1.0\\Sessions\\S") + "\"Server\"=\"" + name + "\"\r\n"));
    const std::string out = ok({"history"}).out;
    // One line per entry: with the limit at 2, the three imports into session S leave two entries,
    // and the newest must be among them.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("Import of c.reg"), std::string::npos) << out;
    zel::SetOwnVersionInfo(saved);
    // The limit of two would otherwise stay in force for tests that run later in the same process.
    zel::history::setHistoryRetention({});
}

}  // namespace
