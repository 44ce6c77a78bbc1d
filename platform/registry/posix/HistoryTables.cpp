// The history in the hive file: two tables beside keys and vals. Nothing that walks the tree
// reads them, and they are private as the file is (0600).
#include "platform/registry/HistoryTables.h"

#include <sqlite3.h>

#include <bit>
#include <cstring>

#include "platform/registry/posix/PosixHive.h"

namespace zel::reg::history {

namespace {

// Items go with their entry (foreign keys are on for the hive). The index by folded path serves
// the listings of one product, version or session.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS history_entries(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  what TEXT NOT NULL,
  action TEXT NOT NULL,
  target INTEGER NOT NULL DEFAULT 0,
  items INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS history_items(
  entry INTEGER NOT NULL REFERENCES history_entries(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  path TEXT NOT NULL,
  fold TEXT NOT NULL,
  tree INTEGER NOT NULL,
  before BLOB,
  after INTEGER,
  PRIMARY KEY(entry, seq)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS history_items_fold ON history_items(fold);
)sql";

// Only a found table is remembered. A "no" is asked again on the next call, because the tables may
// be made later, by makeTables or by another program that uses the same file.
bool tablesExist(Hive::Impl& impl) {
    if (impl.historyTables) return true;
    Hive::Impl::Stmt st(impl,
                        "SELECT count(*) FROM sqlite_master WHERE name='history_entries'");
    impl.historyTables = st.step() && st.integer(0) > 0;
    return impl.historyTables;
}

void makeTables(Hive::Impl& impl) {
    if (tablesExist(impl)) return;
    // Each statement in the schema says IF NOT EXISTS, so tables made by another process since the
    // check above do no harm.
    impl.exec(kSchema);
    impl.historyTables = true;
}

// Reads by position: the SELECT lists in entries() and entry() must keep the order id, at, what,
// action, target, items.
EntryRow readEntry(const Hive::Impl::Stmt& st) {
    EntryRow e;
    e.id = st.integer(0);
    e.atMs = st.integer(1);
    e.what = st.text(2);
    e.action = st.text(3);
    e.target = st.integer(4);
    e.items = st.integer(5);
    return e;
}

// Columns: entry, seq, path, fold, tree, before (or its length), before is null, after.
ItemRow readItem(const Hive::Impl::Stmt& st, bool withImages) {
    ItemRow item;
    item.entry = st.integer(0);
    item.seq = st.integer(1);
    item.path = st.text(2);
    item.fold = st.text(3);
    item.tree = st.integer(4) != 0;
    // A set but empty image means "there is one" when images are not asked for, since the query
    // then gives x'' in place of the bytes. An unset one means that no image was stored.
    if (!st.isNull(5)) item.before = withImages ? st.blob(5) : std::vector<uint8_t>();
    // SQLite integers are signed, so the hash is stored by its bit pattern: 0xFFFFFFFFFFFFFFFF
    // lies in the table as -1 and comes back unchanged.
    if (!st.isNull(6)) item.afterHash = std::bit_cast<uint64_t>(st.integer(6));
    return item;
}

}  // namespace

// Recording needs INSERTs, which a hive opened for reading refuses.
bool available(Hive& hive) {
    return !hive.readOnly();
}

// Makes the tables on first use, so a hive without history has none. The returned id is what
// addItem, setAfterHash and setItemCount take as their entry.
int64_t addEntry(Hive& hive, const EntryRow& entry) {
    auto& impl = hive.impl();
    makeTables(impl);
    Hive::Impl::Stmt st(impl,
                        "INSERT INTO history_entries(at, what, action, target, items) "
                        "VALUES(?, ?, ?, ?, ?)");
    st.bind(1, entry.atMs)
        .bind(2, entry.what)
        .bind(3, entry.action)
        .bind(4, entry.target)
        .bind(5, entry.items);
    st.step();
    // The id column is the table's rowid. SQLite keeps the last one per connection, so it has to
    // be read before anything else is inserted through this hive.
    return sqlite3_last_insert_rowid(impl.db);
}

// Does not make the tables: addEntry must have run first, and the foreign key refuses an item
// whose entry does not exist.
void addItem(Hive& hive, const ItemRow& item) {
    auto& impl = hive.impl();
    Hive::Impl::Stmt st(impl,
                        "INSERT INTO history_items(entry, seq, path, fold, tree, before, after) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, item.entry)
        .bind(2, item.seq)
        .bindStatic(3, item.path)
        .bindStatic(4, item.fold)
        .bind(5, item.tree ? 1 : 0);
    static const uint8_t empty = 0;  // a zero-length image is still an image, not NULL
    if (item.before) {
        // The data() of an empty vector may be a null pointer, which SQLite would bind as NULL;
        // the address of a real byte with length 0 keeps the image apart from "none".
        st.bindStaticBlob(6, item.before->empty() ? std::span<const uint8_t>(&empty, 0)
                                                  : std::span<const uint8_t>(*item.before));
    }
    // Without a hash the parameter stays unbound, which SQLite stores as NULL.
    if (item.afterHash) st.bind(7, std::bit_cast<int64_t>(*item.afterHash));
    st.step();
}

// No hash clears the column, as the unbound parameter is NULL. A pair of entry and seq that is not
// there changes nothing and raises no error here.
void setAfterHash(Hive& hive, int64_t entry, int64_t seq, std::optional<uint64_t> hash) {
    Hive::Impl::Stmt st(hive.impl(),
                        "UPDATE history_items SET after=? WHERE entry=? AND seq=?");
    if (hash) st.bind(1, std::bit_cast<int64_t>(*hash));
    st.bind(2, entry).bind(3, seq);
    st.step();
}

// The count is a column of its own and does not follow the rows of history_items, so the caller
// has to set it when the number differs from the one given to addEntry.
void setItemCount(Hive& hive, int64_t entry, int64_t items) {
    Hive::Impl::Stmt st(hive.impl(), "UPDATE history_entries SET items=? WHERE id=?");
    st.bind(1, items).bind(2, entry);
    st.step();
}

void deleteEntry(Hive& hive, int64_t entry) {
    if (!tablesExist(hive.impl())) return;
    Hive::Impl::Stmt st(hive.impl(), "DELETE FROM history_entries WHERE id=?");
    st.bind(1, entry);
    st.step();
}

// Keeps an entry when either limit does. With ids 1 to 10 and keepCount 3, the count keeps from 8;
// if 6 is the first entry later than keepSinceMs, ids 1 to 5 go and 5 is returned. If that first
// one is 9, the count decides and 1 to 7 go.
int64_t prune(Hive& hive, int64_t keepCount, int64_t keepSinceMs) {
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return 0;
    // Nothing goes while the oldest entry is young enough to keep, the usual case: one row read
    // instead of a walk over the newest keepCount entries at every commit.
    {
        Hive::Impl::Stmt st(impl, "SELECT at FROM history_entries ORDER BY id LIMIT 1");
        if (!st.step() || st.integer(0) > keepSinceMs) return 0;
    }
    // Everything below the older of the two first kept ids goes.
    int64_t byCount = 0;
    {
        Hive::Impl::Stmt st(impl,
                            "SELECT id FROM history_entries ORDER BY id DESC LIMIT 1 OFFSET ?");
        // Skips keepCount - 1 of the newest entries to land on the last one kept. A count of 0
        // gives offset 0 as well, so the newest entry stays.
        st.bind(1, std::max<int64_t>(keepCount - 1, 0));
        if (!st.step()) return 0;  // no more entries than the count keeps
        byCount = st.integer(0);
    }
    // Stays equal to byCount when no entry is young enough, so that age then keeps nothing more.
    int64_t byAge = byCount;
    {
        Hive::Impl::Stmt st(impl, "SELECT min(id) FROM history_entries WHERE at > ?");
        st.bind(1, keepSinceMs);
        // min() over no rows still gives one row, holding NULL, hence the second test.
        if (st.step() && !st.isNull(0)) byAge = st.integer(0);
    }
    // Ids grow with every entry added, so one bound is enough; an older time after the first young
    // entry, as when the clock was set back, is kept too.
    const int64_t firstKept = std::min(byCount, byAge);
    Hive::Impl::Stmt st(impl, "DELETE FROM history_entries WHERE id < ?");
    st.bind(1, firstKept);
    st.step();
    // Counts the entries alone: SQLite leaves rows removed by the cascade out of this number.
    return sqlite3_changes(impl.db);
}

std::vector<EntryRow> entries(Hive& hive) {
    std::vector<EntryRow> out;
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return out;
    Hive::Impl::Stmt st(impl,
                        "SELECT id, at, what, action, target, items FROM history_entries "
                        "ORDER BY id");
    while (st.step()) out.push_back(readEntry(st));
    return out;
}

std::optional<EntryRow> entry(Hive& hive, int64_t id) {
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return std::nullopt;
    Hive::Impl::Stmt st(impl,
                        "SELECT id, at, what, action, target, items FROM history_entries "
                        "WHERE id=?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return readEntry(st);
}

// Without images the query replaces each one by x'', so a listing does not carry their bytes;
// itemImage fetches a single one.
std::vector<ItemRow> items(Hive& hive, int64_t entry, bool withImages) {
    std::vector<ItemRow> out;
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return out;
    Hive::Impl::Stmt st(impl,
                        withImages ? "SELECT entry, seq, path, fold, tree, before, after "
                                     "FROM history_items WHERE entry=? ORDER BY seq"
                                   : "SELECT entry, seq, path, fold, tree, "
                                     "CASE WHEN before IS NULL THEN NULL ELSE x'' END, after "
                                     "FROM history_items WHERE entry=? ORDER BY seq");
    st.bind(1, entry);
    while (st.step()) out.push_back(readItem(st, withImages));
    return out;
}

// The prefix must be folded already and have no trailing backslash, as the query adds it. "A\B"
// finds "A\B" and "A\B\C" but not "A\BC", because "C" sorts before "\".
std::vector<ItemRow> itemsBelow(Hive& hive, const std::string& foldPrefix, bool withImages) {
    std::vector<ItemRow> out;
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return out;
    // "\" sorts just before "]": the keys below the prefix lie between prefix\ and prefix].
    Hive::Impl::Stmt st(impl,
                        withImages ? "SELECT entry, seq, path, fold, tree, before, after "
                                     "FROM history_items WHERE fold=?1 OR "
                                     "(fold >= ?1 || '\\' AND fold < ?1 || ']') "
                                     "ORDER BY entry, seq"
                                   : "SELECT entry, seq, path, fold, tree, "
                                     "CASE WHEN before IS NULL THEN NULL ELSE x'' END, after "
                                     "FROM history_items WHERE fold=?1 OR "
                                     "(fold >= ?1 || '\\' AND fold < ?1 || ']') "
                                     "ORDER BY entry, seq");
    st.bind(1, foldPrefix);
    while (st.step()) out.push_back(readItem(st, withImages));
    return out;
}

// Nothing is returned both for an unknown item and for one stored without an image; a zero-length
// image comes back as an empty vector.
std::optional<std::vector<uint8_t>> itemImage(Hive& hive, int64_t entry, int64_t seq) {
    auto& impl = hive.impl();
    if (!tablesExist(impl)) return std::nullopt;
    Hive::Impl::Stmt st(impl, "SELECT before FROM history_items WHERE entry=? AND seq=?");
    st.bind(1, entry).bind(2, seq);
    if (!st.step() || st.isNull(0)) return std::nullopt;
    return st.blob(0);
}

// The entry and its change are one SQLite transaction: nothing is ever left unsettled.
std::vector<int64_t> unsettledEntries(Hive&) {
    return {};
}

// Has nothing to do, as unsettledEntries never names an entry here.
void settleEntry(Hive&, int64_t, bool) {}

}  // namespace zel::reg::history
