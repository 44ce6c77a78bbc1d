// zelsession summary PRODUCT VERSION SESSION [-o FILE]: the printed summary of a stored session,
// byte for byte as the Properties dialog prints it right after opening that session. The session
// is read with the dialog's own reader and laid out by the dialog's own builder; what the dialog
// takes from the machine when it opens (the time zone, the memory figures, the mail provider) is
// taken here the same way. Nothing in the registry is written: a missing session is refused
// instead of being created with its defaults.
#include <ostream>

#include "app/AppPaths.h"
#include "app/OwnVersion.h"
#include "cli/Commands.h"
#include "cli/OutputArgs.h"
#include "cli/RegistryAccess.h"
#include "cli/SessionLookup.h"
#include "platform/memory/MemoryStatus.h"
#include "platform/text/AsciiText.h"
#include "platform/timezones/ClockTimeZone.h"
#include "properties/ProductTabs.h"
#include "properties/SessionSummary.h"
#include "store/MakerRootKey.h"
#include "store/TIni.h"
#include "store/TSessionLocator.h"
#include "store/TSessionRecord.h"
#include "transfer/Mail.h"
#include "transfer/RegistryExport.h"

namespace zel::cli {

const char* const kSummaryUsage =
    "  zelsession summary PRODUCT VERSION SESSION [-o FILE]\n"
    "      Writes the summary that the Properties dialog prints for the session (single-byte\n"
    "      text, CR LF line ends) to standard output or FILE.\n";

namespace {

platform::TMemoryStatus (*memorySource)() = nullptr;

int usage(std::ostream& err, const std::string& why) {
    err << "zelsession summary: " << why << "\n" << kSummaryUsage;
    return exitUsage;
}

// The utility's own confirm-on-exit setting, read without the settings object (which writes its
// window settings back when it is released).
bool ownConfirmOnExit(const std::shared_ptr<reg::Hive>& hive) {
    const std::string version = OwnVersionKeyPath();
    if (version.empty()) return true;
    try {
        TRegIniFile view(hive);
        return view.ReadBool(version + "\\Window", "ConfirmAppOnExit", true);
    } catch (const reg::RegistryError& e) {
        if (e.code() != reg::RegError::invalidData) throw;
        return true;  // as the settings object reads a value of another type
    }
}

int summarize(const std::vector<std::string>& names, const std::string& file, bool haveFile,
              std::ostream& out, std::ostream& err) {
    auto hive = openExistingRegistry();
    const std::optional<FoundNames> found = findNames(hive, names, "summary", err);
    if (!found) return exitRefused;
    const std::vector<std::string>& stored = found->stored;
    // The registry's own spelling finds the keys; the texts shown are those of the dialog opened
    // with the same arguments (zelConfig PRODUCT VERSION SESSION).
    const std::string& session = stored[2];
    const std::string sessionsPath =
        std::string(kMakerRootKey) + "\\" + stored[0] + "\\" + stored[1] + "\\Sessions";
    const TSessionLocator locator = TSessionLocator::fromArguments(names);

    TIni ini(hive);
    TIni settings(hive);
    for (TIni* s : {&ini, &settings}) {
        s->SetSection(session);
        if (!s->OpenKey(sessionsPath, false)) {
            err << "zelsession summary: no session " << session << "\n";
            return exitRefused;
        }
    }
    settings.ConfirmAppOnExit = ownConfirmOnExit(hive);

    const std::string productId = UpperAscii(Trim(stored[0]));
    const TProductTabs* row = FindProductTabs(productId);
    // The dialog's reading options (it reads the values of every tab).
    const TMailClients mail = readMailClients(mapiLoader().backend());
    TReadOptions options;
    options.mapiInstalled = mail.installed;
    options.programFolder = ProgramDirectory();
    TSessionRecord record = readSession(ini, settings, session, options);

    // The "Internet Email" box as the dialog fills it when it opens.
    if (mail.installed)
        record.MailProvider = ProviderBoxText(true, mail.clients, mail.defaultClient);
    record.MailProviderAtOpen = record.MailProvider;

    TSummarySource source;
    source.sessionName = locator.sessionName();
    source.applicationName = locator.productKey();
    source.applicationVersion = locator.versionKey();
    source.product = row;
    // Without the GUI's zone list the machine's zone comes unnamed; the clock then names it.
    if (record.TimeZone && record.TimeZone->standardName().empty())
        record.TimeZone = ClockTimeZoneInformation();
    if (record.TimeZone) source.timeZone = TimeZoneDisplayName(*record.TimeZone);
    if (row && row->refreshMemory)
        source.memory = MemoryFigures(memorySource ? memorySource() : platform::ReadMemoryStatus());

    const std::string text = buildSummary(record, source);
    if (!haveFile) {
        // A failed write to standard output is reported by the dispatcher.
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return exitOk;
    }
    writeOutputFile(file, text, false);
    return exitOk;
}

}  // namespace

void setSummaryMemorySource(platform::TMemoryStatus (*source)()) {
    memorySource = source;
}

int runSummary(const Args& args, std::ostream& out, std::ostream& err) {
    const OutputArgs parsed = parseOutputArgs(args);
    if (!parsed.error.empty()) return usage(err, parsed.error);
    if (parsed.help) {
        out << "Usage:\n" << kSummaryUsage;
        return exitOk;
    }
    const std::vector<std::string>& names = parsed.names;
    const std::string& file = parsed.file;
    const bool haveFile = parsed.haveFile;
    if (names.size() != 3) return usage(err, "give PRODUCT VERSION SESSION");
    if (!checkNames(names, "summary", err)) return exitRefused;
    try {
        return summarize(names, file, haveFile, out, err);
    } catch (const std::exception& e) {
        err << "zelsession summary: " << e.what() << "\n";
        return exitRefused;
    }
}

}  // namespace zel::cli
