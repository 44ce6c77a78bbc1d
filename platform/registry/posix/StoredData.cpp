// Values as the hive holds them: read one by one, by key or across the subkeys of a key, written
// in batches of rows, and copied with a key tree. The registry's stored string form becomes the
// hive's text form on the way in.
#include <sqlite3.h>

#include <algorithm>
#include <array>

#include "platform/registry/VisitLimit.h"
#include "platform/registry/posix/PosixHive.h"

namespace zel::reg {

// Gives 0 for a key without values, so its first value gets number 1.
int64_t Hive::Impl::lastValueOrder(int64_t key) {
    Stmt st(*this, "SELECT ifnull(max(id), 0) FROM vals WHERE key=?");
    st.bind(1, key);
    return st.step() ? st.integer(0) : 0;
}

void Hive::Impl::copyValues(int64_t from, int64_t to) {
    // Placed after the target's own values, in the source's order.
    const int64_t base = lastValueOrder(to);
    // With 5 as the target's last number, source values 1, 2 and 3 become 6, 7 and 8. On a
    // conflict the id is not in the update list, so a target value that is overwritten keeps its
    // own number and place.
    Stmt st(*this,
            "INSERT INTO vals(key, fold, id, name, type, data) "
            "SELECT ?1, fold, ?3 + id, name, type, data FROM vals WHERE key=?2 ORDER BY id "
            "ON CONFLICT(key, fold) DO UPDATE SET name=excluded.name, type=excluded.type, "
            "data=excluded.data");
    st.bind(1, to).bind(2, from).bind(3, base);
    st.step();
}

// Copies the key's values, then each subkey in turn, depth first. createChild returns a target
// subkey that exists already, so trees are merged. The target must not lie inside the source,
// which copyTree checks before calling.
void Hive::Impl::copyKeys(int64_t from, int64_t to) {
    copyValues(from, to);
    std::vector<std::pair<int64_t, std::string>> children;
    {
        // The children are gathered first and the guard closed, because statements are cached by
        // their SQL text's address: the recursive call uses this same statement and would reset it
        // in the middle of the walk.
        Stmt st(*this, "SELECT id, name FROM keys WHERE parent=? ORDER BY fold");
        st.bind(1, from);
        while (st.step()) children.emplace_back(st.integer(0), st.text(1));
    }
    for (const auto& [id, name] : children) copyKeys(id, createChild(to, name));
}

std::vector<RegValue> RegKey::values() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name, type, data FROM vals WHERE key=? ORDER BY id");
    st.bind(1, id_);
    std::vector<RegValue> out;
    while (st.step()) {
        out.push_back({st.text(0), static_cast<uint32_t>(st.integer(1)), st.blob(2)});
    }
    return out;
}

// Hands out views into SQLite's row instead of copies. They hold only until the next step, so
// visit must copy whatever it wants to keep.
void RegKey::visitValues(
    const std::function<void(std::string_view name, const RegValueView& value)>& visit) const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name, type, data FROM vals WHERE key=? ORDER BY id");
    st.bind(1, id_);
    while (st.step()) {
        const RegValueView value{static_cast<uint32_t>(st.integer(1)), st.view(2)};
        visit(st.view(0), value);
    }
}

std::vector<std::string> RegKey::valueNames() const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name FROM vals WHERE key=? ORDER BY id");
    st.bind(1, id_);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.text(0));
    return out;
}

// A missing value gives nullopt, while one with zero-length data gives a RegValue with an empty
// vector.
std::optional<RegValue> RegKey::value(std::string_view name) const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT name, type, data FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    if (!st.step()) return std::nullopt;
    return RegValue{st.text(0), static_cast<uint32_t>(st.integer(1)), st.blob(2)};
}

bool RegKey::hasValue(std::string_view name) const {
    Hive::Impl::Stmt st(hive_->impl(), "SELECT 1 FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    return st.step();
}

// The left join gives one row per value, and a single row with NULLs for a subkey without values.
// Subkeys with nothing wanted are therefore still listed, with an empty list. An empty wanted list
// means all values.
std::vector<RegKey::SubkeyValues> RegKey::subkeysWithValues(
    const std::vector<std::string>& wanted) const {
    std::vector<std::string> folded;
    for (const auto& w : wanted) folded.push_back(foldName(w));
    Hive::Impl::Stmt st(hive_->impl(),
                        "SELECT k.id, k.name, v.name, v.fold, v.type, v.data FROM keys k "
                        "LEFT JOIN vals v ON v.key = k.id WHERE k.parent=? "
                        "ORDER BY k.fold, v.id");
    st.bind(1, id_);
    std::vector<SubkeyValues> out;
    int64_t last = -1;
    while (st.step()) {
        int64_t id = st.integer(0);
        // Siblings have distinct folded names, so the sort keeps the rows of one subkey together
        // and a change of id marks the next one.
        if (id != last) {
            out.push_back({st.text(1), {}});
            last = id;
        }
        if (st.isNull(2)) continue;
        if (!folded.empty() && std::find(folded.begin(), folded.end(), st.text(3)) == folded.end())
            continue;
        out.back().values.push_back({st.text(2), static_cast<uint32_t>(st.integer(4)), st.blob(5)});
    }
    return out;
}

void RegKey::visitSubkeys(const std::vector<std::string>& wanted,
                          const std::function<void(std::string_view name,
                                                   std::span<const RegValueView* const> values)>&
                              visit) const {
    constexpr size_t kMost = kMostVisitedNames;
    // The count picks an entry of sql and fills arrays of kMost elements below, so it is checked
    // before either is used.
    checkVisitedNames(wanted.size());
    // One statement per number of names, each a join per name on the (key, fold) index, so that
    // a subkey and all its wanted values come in one row.
    static const std::array<std::string, kMost + 1> sql = [] {
        std::array<std::string, kMost + 1> out;
        for (size_t n = 0; n <= kMost; ++n) {
            std::string cols = "SELECT k.name", joins;
            // For two names the columns are k.name, v1.type, v1.data, v2.type, v2.data, and the
            // parameters are ?1 for the parent and ?2 and ?3 for the folded names.
            for (size_t i = 1; i <= n; ++i) {
                const std::string v = "v" + std::to_string(i);
                cols += ", " + v + ".type, " + v + ".data";
                joins += " LEFT JOIN vals " + v + " ON " + v + ".key = k.id AND " + v +
                         ".fold = ?" + std::to_string(i + 1);
            }
            out[n] = cols + " FROM keys k" + joins + " WHERE k.parent = ?1 ORDER BY k.fold";
        }
        return out;
    }();
    // The statement cache is keyed by the text's address, so the strings have to be static:
    // c_str() then gives the same address on each call, and a different one for each number of
    // names.
    Hive::Impl::Stmt st(hive_->impl(), sql[wanted.size()].c_str());
    st.bind(1, id_);
    for (size_t i = 0; i < wanted.size(); ++i)
        st.bind(static_cast<int>(i) + 2, foldName(wanted[i]));
    std::array<RegValueView, kMost> views;
    // Pointers into views, in the order of wanted, with nullptr for a value the subkey lacks. Both
    // arrays are reused for each row, so the span passed to visit holds only during that call.
    std::array<const RegValueView*, kMost> present{};
    while (st.step()) {
        for (size_t i = 0; i < wanted.size(); ++i) {
            // Column 0 is the subkey's name and each wanted value takes two more: the first is in
            // columns 1 and 2, the second in 3 and 4.
            const int col = 1 + 2 * static_cast<int>(i);
            if (st.isNull(col)) {
                present[i] = nullptr;
                continue;
            }
            views[i] = {static_cast<uint32_t>(st.integer(col)), st.view(col + 1)};
            present[i] = &views[i];
        }
        visit(st.view(0), std::span<const RegValueView* const>(present.data(), wanted.size()));
    }
}

void RegKey::setValue(std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
    const ValueWrite one{name, type, data};
    setValues(std::span<const ValueWrite>(&one, 1));
}

void RegKey::setValues(std::span<const ValueWrite> writes) {
    // An empty batch returns before the change notice.
    if (writes.empty()) return;
    hive_->aboutToChange(path_, ChangeWatch::Reach::values);
    // A string in the registry's stored form becomes the hive's text form.
    if (std::any_of(writes.begin(), writes.end(),
                    [](const ValueWrite& w) { return (w.type & kStoredStringForm) != 0; })) {
        std::vector<std::vector<uint8_t>> texts;
        texts.reserve(writes.size());
        std::vector<ValueWrite> plain(writes.begin(), writes.end());
        for (auto& w : plain) {
            if (!(w.type & kStoredStringForm)) continue;
            texts.push_back(textOfStoredString(w.type, w.data));
            // With the flag cleared, the nested setValues finds no stored-form strings and goes
            // straight on to writing.
            w.type &= ~kStoredStringForm;
            // Only a view of the converted bytes, so texts must live until the nested call
            // returns.
            w.data = texts.back();
        }
        setValues(plain);
        return;
    }
    auto& impl = hive_->impl();
    // Rows of one statement: each statement costs as much again as a few of its rows.
    constexpr size_t kRows = 32;
    // "INSERT ... VALUES (?1, ?3, ?2 + 1, ?4, ?5, ?6), (?1, ?7, ?2 + 2, ...) ON CONFLICT ...":
    // ?1 the key, ?2 the creation number before the first new value, then four per value. An
    // overwrite keeps the value's number; a name given twice is written twice, as by two calls.
    static const std::array<std::string, kRows + 1> sql = [] {
        std::array<std::string, kRows + 1> out;
        // Entry 0 stays empty, since a batch has at least one row.
        for (size_t n = 1; n <= kRows; ++n) {
            std::string text = "INSERT INTO vals(key, fold, id, name, type, data) VALUES";
            for (size_t i = 0; i < n; ++i) {
                // Each row takes four parameters from p on: folded name, name, type, data. The
                // 32nd row starts at 127, so a full statement ends at ?130.
                const int p = 3 + 4 * static_cast<int>(i);
                text += (i ? ", (?1, ?" : " (?1, ?") + std::to_string(p) + ", ?2 + " +
                        std::to_string(i + 1) + ", ?" + std::to_string(p + 1) + ", ?" +
                        std::to_string(p + 2) + ", ?" + std::to_string(p + 3) + ")";
            }
            out[n] = text + " ON CONFLICT(key, fold) DO UPDATE SET name=excluded.name, "
                            "type=excluded.type, data=excluded.data";
        }
        return out;
    }();
    // More than one statement is one unit of its own.
    std::optional<Hive::Transaction> t;
    // 33 values take two statements, of 32 rows and 1, and need the transaction to succeed or fail
    // together; up to 32 are one statement, atomic by itself.
    if (writes.size() > kRows) t.emplace(*hive_);
    try {
        int64_t order = impl.lastValueOrder(id_);
        // Bound without a copy, so the strings must stay unchanged until the step. The guard is
        // made anew for each batch and goes before the next one refills them.
        std::array<std::string, kRows> folded;
        static const uint8_t empty = 0;  // a zero-length blob must still be a blob, not NULL
        for (size_t start = 0; start < writes.size(); start += kRows) {
            const size_t n = std::min(kRows, writes.size() - start);
            Hive::Impl::Stmt st(impl, sql[n].c_str());
            st.bind(1, id_).bind(2, order);
            for (size_t i = 0; i < n; ++i) {
                const ValueWrite& w = writes[start + i];
                folded[i] = foldName(w.name);
                const int p = 3 + 4 * static_cast<int>(i);
                st.bindStatic(p, folded[i])
                    .bindStatic(p + 1, w.name)
                    .bind(p + 2, static_cast<int64_t>(w.type))
                    .bindStaticBlob(p + 3, w.data.empty() ? std::span<const uint8_t>(&empty, 0)
                                                          : w.data);
            }
            st.step();
            // Advances by the whole batch even where rows overwrote older values, so numbers may
            // be skipped but still rise. With 5 as the last number, 40 new values get 6 to 37 and
            // then 38 to 45.
            order += static_cast<int64_t>(n);
        }
    } catch (const RegistryError& e) {
        // Raised again with the key's path and the first name of the whole call, which need not be
        // from the batch that failed. Other errors pass through unchanged.
        if (e.code() != RegError::keyDeleted) throw;
        throw RegistryError(RegError::keyDeleted,
                            "Cannot write value '" + std::string(writes.front().name) + "' of " +
                                path_ + ": the key has been deleted");
    }
    if (t) t->commit();
}

// The change notice goes out even when there is no such value; the result comes from the number of
// rows deleted.
bool RegKey::deleteValue(std::string_view name) {
    hive_->aboutToChange(path_, ChangeWatch::Reach::values);
    Hive::Impl::Stmt st(hive_->impl(), "DELETE FROM vals WHERE key=? AND fold=?");
    st.bind(1, id_).bind(2, foldName(name));
    st.step();
    // Read directly after the step, as a later write on the same connection would replace the
    // count.
    return sqlite3_changes(hive_->impl().db) > 0;
}

}  // namespace zel::reg
