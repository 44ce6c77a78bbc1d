// The summary is assembled as single-byte text from the start: the ACL lines pad their columns
// with printf widths, which must count characters as the printed page shows them, so every value
// taken from the record is turned into the code page before it is padded or joined.
#include "properties/SessionSummary.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/AsciiText.h"
#include "platform/text/TextEncodings.h"
#include "properties/TPrintEngine.h"
#include "store/SessionValues.h"

namespace zel {

namespace {

// Builds the printable text of a session's properties and works out the text of the mail provider
// box. buildSummary() runs one SummaryWriter, which writes the session's name and then a section
// for each tab the product shows, all appended to one string. Saved values come from the record,
// while the product, the names, the time zone and the memory figures come from the summary source.
// Numbers are brought into their fields' ranges on the way out, and the record itself is not
// changed. ProviderBoxText() stands apart and shares no state with the writer.
constexpr const char* kEnd = "\r\n";

// Ranges of the dialog's number fields: a stored number outside shows as the nearest bound.
constexpr uint32_t kGatePortMax = 32767;
constexpr int32_t kSmtpPortMax = 9999;

// A character such as "é" takes two bytes in UTF-8 but one in code page 1252, so after this call a
// byte count is also a character count.
std::string single(std::string_view utf8) {
    return utf8ToWindows1252(utf8);
}

// Caption of a group box without its surrounding blanks (" Deletion " -> "Deletion").
std::string groupCaption(std::string_view caption) {
    return Trim(caption);
}

// Serves for one summary. It keeps references to the record and the source, so both must outlive
// it, and build() gives its text away, so it is called once.
class SummaryWriter {
  public:
    SummaryWriter(const TSessionRecord& r, const TSummarySource& s) : r_(r), s_(s) {}

    std::string build() {
        line("Session: " + single(s_.sessionName));
        // Without a product the set is empty and the summary ends after the session line. The
        // tests below fix the order of the sections, whatever order the product's row lists its
        // tabs in.
        const TSessionTabs tabs = s_.product ? s_.product->tabs : TSessionTabs{};
        if (tabs.has(TSessionTab::General)) general();
        if (tabs.has(TSessionTab::TcpIp)) tcpIp();
        if (tabs.has(TSessionTab::Email)) email();
        if (tabs.has(TSessionTab::MemoryPool)) memoryPool();
        if (tabs.has(TSessionTab::Spooler)) spooler();
        if (tabs.has(TSessionTab::SoundScheme)) soundScheme();
        if (tabs.has(TSessionTab::Options)) options();
        if (tabs.has(TSessionTab::Broadcast)) broadcast();
        if (tabs.has(TSessionTab::DefaultSubvolume)) defaultSubvolume();
        // out_ is a member, so a plain return would copy the whole text; the move leaves the
        // writer without a usable result.
        return std::move(out_);
    }

  private:
    // Every line ends in CR LF, and a call without text writes an empty line.
    void line(const std::string& text = {}) { out_ += text + kEnd; }

    void general() {
        line();
        line("\tGeneral");
        line();
        line("\t\tApplication Name = " + single(s_.applicationName));
        line("\t\tVersion = " + single(s_.applicationVersion));
        line("\t\tUser Id = " + single(r_.User));
        line("\t\tMask = " + single(r_.PasswordMask));
        line("\t\tComment = " + single(r_.Comment_Remarks));
        line(std::string("\t\tConfirm On Exit = \t\t") + (r_.ConfirmOnExit ? "TRUE" : "FALSE"));
        line("\t\tTime Zone = " + single(s_.timeZone));
    }

    void tcpIp() {
        // The clamped values serve the text alone. An AutoLogoff of 3 prints 5 minutes, 12000
        // prints 9999, and 0 or a negative number prints 0.
        const int position =
            std::clamp(r_.TimeoutPosition, kGateTimeoutMinPosition, kGateTimeoutMaxPosition);
        // The minutes field holds 0 while log-off is off, and 5 to 9999 while it is on.
        const int minutes = r_.AutoLogoff > 0
                                ? std::clamp(r_.AutoLogoff, kAutoLogoffMinMinutes,
                                             kAutoLogoffMaxMinutes)
                                : 0;
        line();
        line("\tTCP/IP");
        line();
        line("\t\tServer = " + single(r_.Server));
        line("\t\tHosting Address = " + single(r_.Host_IP_Addr));
        // The port is unsigned, so only the upper bound needs a check: 40000 prints as 32767.
        line("\t\tPort = " + std::to_string(std::min(r_.TcpIp_Port, kGatePortMax)));
        line("\t\tTimeout = " + TimeoutLabel(position));
        line("\t\tAutomatic logoff after = " + std::to_string(minutes) + " minutes of inactivity");
        line("\t\tE-Mail Provider = " + single(r_.MailProvider));
    }

    void email() {
        // When the feature is off, the one line stands for the whole section, and saved addresses
        // and server values are not printed.
        if (!r_.EmailEnabled) {
            line("\tEmail Feature Is Disabled");
            line();
            return;
        }
        line("\tEmail Configuration");
        line();
        // The transport decides two places: the server block and, further down, the reply address.
        // With MAPI neither is printed, even if the record holds values for them.
        const bool smtp = !r_.TransportMapi;
        if (smtp) {
            const int position = std::clamp(r_.SmtpTimeoutPosition, kSmtpTimeoutMinPosition,
                                            kSmtpTimeoutMaxPosition);
            line("\t\tTransport = Simple Mail Transfer Protocol (SMTP)");
            line();
            line("\t\tServer Information");
            line();
            line("\t\t\tSMTP Address = " + single(r_.SmtpAddr));
            // This port is signed, so both ends are checked: -1 prints as 0 and 12000 as 9999.
            line("\t\t\tPort = " + std::to_string(std::clamp(r_.SmtpPort, 0, kSmtpPortMax)));
            line("\t\t\tTimeout = " + TimeoutLabel(position));
            line();
        } else {
            line("\t\tTransport = Windows Messaging System (MAPI)");
            line();
        }
        line("\t\tUser Information");
        line();
        line("\t\t\tName = " + single(r_.EmailName));
        line("\t\t\tEmail Address = " + single(r_.EmailAddrOrig));
        if (smtp) line("\t\t\tReply Address = " + single(r_.EmailAddrReply));
    }

    void memoryPool() {
        // The entry count is clamped before the estimate is made, so the two printed numbers
        // belong together: a stored 100 prints 2500 entries and 7 MB (2500 x 3000 / 1048576 is
        // about 7.15).
        const int entries =
            std::clamp(r_.QmvMemoryPool, kMemoryPoolMinEntries, kMemoryPoolMaxEntries);
        // These figures arrive as finished texts with their units, so they are printed without
        // further arithmetic.
        const TMemoryFigures& m = s_.memory;
        line();
        line("\tQMV Memory Pool");
        line();
        line("\t\tCurrent Memory = " + single(m.memoryLoad));
        line();
        line("\t\tAvailable Physical Memory = " + single(m.availPhys));
        line("\t\tAvailable Page File = " + single(m.availPageFile));
        line("\t\tTotal Available Memory = " + single(m.availTotal));
        line();
        line("\t\tTotal Physical Memory = " + single(m.totalPhys));
        line("\t\tTotal Page File = " + single(m.totalPageFile));
        line("\t\tTotal Memory = " + single(m.totalTotal));
        line();
        line("\t\tBuffer Size (Event Entries) = " + std::to_string(entries));
        line("\t\tApproximate Memory Allocation = " +
             MegabyteText(static_cast<uint64_t>(BufferEstimateMegabytes(entries))));
        line();
    }

    void spooler() {
        // Any attachment value other than the two tested below prints as text only.
        const char* choice = "Text Only";
        if (r_.JobAttachment == TJobAttachment::textPages) choice = "Text with Page Breaks";
        if (r_.JobAttachment == TJobAttachment::webPage) choice = "Web Page";
        line();
        line("\tSpooler");
        line();
        line(std::string("\t\tEmail Spooler Jobs Attachments As: ") + choice);
        line();
    }

    void soundScheme() {
        line("\tSound Scheme");
        line();
        const auto events = SoundEvents();
        // Captions and saved states are paired by index, so both lists must keep the same event
        // order. The loop stops at the shorter one, so a record with fewer sounds is not read past
        // its end. The extra blank before "(enabled)" makes both markers equally wide.
        for (size_t i = 0; i < events.size() && i < r_.Sounds.size(); ++i) {
            const TSoundEvent& e = r_.Sounds[i];
            line("\t\t" + std::string(events[i].caption) +
                 (e.enabled ? "  (enabled) = " : " (disabled) = ") + single(e.file));
        }
    }

    void options() {
        // "All" checks every feature box; "Policy Management" brings "Safeguard Management".
        const TMenuOptions& m = r_.MenuOptions;
        // `all` is applied to the printed boxes only. With just policyMgmt set, the first two
        // boxes are checked and the other three are not.
        const bool all = m.all;
        TPrintEngine features;
        features.addItem("Safeguard Management", all || m.sfgMgmt || m.policyMgmt);
        features.addItem("Policy Management", all || m.policyMgmt);
        features.addItem("Logsight (Safeguard Audit)", all || m.logsight);
        features.addItem("RQX (Compliance)", all || m.rqx);
        features.addItem("Bellward", all || m.bellward);

        const TConfirmations& c = r_.Confirm;
        TPrintEngine confirmations;
        confirmations.addItem("Add", c.Add);
        confirmations.addItem("Alter", c.Alter);
        confirmations.addItem("Delete", c.Delete);
        confirmations.addItem("Next File", c.NextFile);
        confirmations.addItem("Release", c.Release);
        confirmations.addItem("Freeze", c.Freeze);
        confirmations.addItem("Thaw", c.Thaw);
        confirmations.addItem("Restore", c.Restore);
        confirmations.addItem("List", c.Continue);
        confirmations.addItem("Submit", c.Submit);

        TPrintEngine deletion;
        deletion.addItem("Disable User Deletion", r_.DisableUserDeletes);
        deletion.addItem("Disable Object Deletion", r_.DisableObjectDeletes);
        deletion.addItem("Enable Complete Deletion from Safeguard", r_.CompleteDelete);

        line();
        line("\tBastione Options");
        line();
        line("\t\t" + groupCaption(" Bastione Feature Selection "));
        line();
        // The table goes straight into out_, without the line end that line() would add.
        out_ += features.columnTable(2, 2);
        line();
        line("\t\t" + groupCaption(" Command Confirmations "));
        line();
        out_ += confirmations.columnTable(2, 3);
        line();
        line("\t\t" + groupCaption(" Deletion "));
        line();
        out_ += deletion.checkList(2);
    }

    void broadcast() {
        // The starting text covers every command value other than Add and Alter; in the same way,
        // each ACL mode other than Repl prints as adding.
        const char* object = "ADD new objects and ALTER existing objects";
        if (r_.Multi_Command == TMultiCommand::Add)
            object = "ADD new objects, but do not ALTER existing objects";
        if (r_.Multi_Command == TMultiCommand::Alter)
            object = "ALTER existing objects, but do not ADD new objects";
        const char* acl = r_.Multi_ACL == TMultiACL::Repl
                              ? "REPLACE entire entry, deleting existing entries"
                              : "ADD new entries, keeping existing";
        TPrintEngine prompts;
        prompts.addItem("Prompt for multiple object options", r_.ConfirmMulti);
        prompts.addItem("Prompt for Broadcast Systems", r_.Broadcast_Select);

        line();
        line("\tBroadcast");
        line();
        line("\t\t" + groupCaption(" Multiple Object Processing ") + " - " + object);
        line("\t\t" + groupCaption(" Multiple ACL Processing ") + " - " + acl);
        line();
        out_ += prompts.checkList(2);
    }

    void defaultSubvolume() {
        line();
        line("\t" + groupCaption(" Guardian Default Subvolume Protection Template "));
        line();
        line("\t\tOWNER ID: " + single(Trim(r_.SubVolOwner)));
        line();
        line("\tDefault Subvolume Access Control List");
        line();
        // Entries keep their list order; an empty list leaves just the heading.
        for (const TAclEntry& e : r_.DefaultACLs) {
            const std::string user = single(e.userId);
            const std::string grant = single(e.grant);
            const std::string permission = single(e.permission);
            // The widths pad and never cut: a long user id pushes the other columns right.
            const int n = std::snprintf(nullptr, 0, "%-20s %-8s %-16s", user.c_str(),
                                        grant.c_str(), permission.c_str());
            // The first call only measures; the extra byte is for the terminating zero that the
            // second call writes. Short values give 20 + 1 + 8 + 1 + 16 = 46 characters, and a
            // user id of 25 makes it 51. A failed measurement counts as 0, which leaves the row
            // empty after its tabs.
            std::string formatted(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
            std::snprintf(formatted.data(), formatted.size(), "%-20s %-8s %-16s", user.c_str(),
                          grant.c_str(), permission.c_str());
            // Drops the terminating zero, which would otherwise end up inside the summary.
            formatted.resize(formatted.size() - 1);
            line("\t\t" + formatted);
        }
    }

    const TSessionRecord& r_;
    const TSummarySource& s_;
    std::string out_;
};

}  // namespace

// The writer is a temporary, but the text has been moved out of it before it is destroyed.
std::string buildSummary(const TSessionRecord& record, const TSummarySource& source) {
    return SummaryWriter(record, source).build();
}

// Gives the text the provider box shows. A match returns the installed client's spelling, not that
// of the default. The list is taken by value, so sorting it leaves the caller's order alone.
std::string ProviderBoxText(bool mapiInstalled, std::vector<std::string> clients,
                            const std::string& defaultClient) {
    if (!mapiInstalled) return {};
    // With no client to choose from, the default's name is shown as it is.
    if (clients.empty()) return defaultClient;
    for (const std::string& c : clients)
        if (SameTextAscii(c, defaultClient)) return c;
    // The box sorts its entries; without a match its first entry is chosen.
    std::sort(clients.begin(), clients.end(), [](const std::string& a, const std::string& b) {
        // Comparing in lower case puts "apple" before "Banana"; plain byte order would put the
        // capital first and choose another entry.
        return LowerAscii(a) < LowerAscii(b);
    });
    return clients.front();
}

}  // namespace zel
