/*
 * Runs the operator's admin commands on a gateway database. adminMain reads --db and the command
 * words, then either hands both paths to migrate or opens the existing store, leases its single
 * connection and lets Admin dispatch the words. Admin's helpers turn every failed prepare, execute
 * or read into DatabaseFailure and every bad argument into BadInput, which adminMain maps to exit
 * codes 1 and 2. A migration opens the PostgreSQL target with a fill callback that copies
 * kCopiedTables from the SQLite connection while the target is being set up. escapeLine and
 * unescapeLine keep each printed value on one line and read config set's VALUE back the same way.
 */
#include "admin.h"

#include "store.h"

#include "cipher/textcipher.h"
#include "gateway/boardrules.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <utility>

namespace ql::gateway {

// Printed by --help or -h wherever either stands among the arguments, with exit code 0.
const char *const kAdminUsage = R"(usage: qingluan-gateway admin [--db DB] COMMAND …

Commands on an existing gateway database, also while servers run on it. DB is sqlite:FILE or
FILE (default gateway.sqlite) or a postgresql:// address, as the server's --db takes it:
  config show                   every record of 配置, one "ROW<TAB>FIELD<TAB>VALUE" a line
  config set ROW FIELD VALUE    ROW: AD, AD2, 1, 3 or 平台; FIELD: a column name (版本 信息 内容
                                公告 备用 最新版本) or its number 2-7; in VALUE \n, \r, \t
                                and \\ stand for a line break, a CR, a tab and a backslash
  post list                     every board post: ID, level, views, time, poster, title, content
  post pin ID LEVEL             set a post's level (0 makes it ordinary again, at most 999)
  post delete ID                remove a post
  block add ITEM                add a poster identity or a word to the block list (record 3)
  block remove ITEM             take it off again
  migrate postgresql://…        copy this SQLite database (records, posts with their ids and
                                view counts, site copies, the hourly post log) into a new
                                PostgreSQL database in one transaction; one that already
                                holds a gateway database is left as it is

Exit code 0 on success, 2 with one line on bad input, 1 when the database fails.
)";

namespace {

// Columns 2 to 7 of a record in this order, so config set's FIELD number N picks entry N-2; entry
// 0, 版本, is also the name AD, AD2 and 平台 are looked up by.
constexpr std::array<std::string_view, 6> kConfigFields = {"版本", "信息", "内容", "公告", "备用", "最新版本"};
constexpr std::array<std::string_view, 3> kNamedRows = {"AD", "AD2", "平台"};
// The record whose 内容 holds the block list; saveBlockList creates it when it is missing.
constexpr std::int64_t kBlockRecord = 3;
constexpr std::int64_t kMaxLevel = 999;
// A character of a value and the letter that stands for it after a backslash on a line.
constexpr std::array<std::pair<char, char>, 4> kLineEscapes = {{{'\\', '\\'}, {'\t', 't'}, {'\r', 'r'}, {'\n', 'n'}}};

// Thrown for arguments that cannot be carried out; adminMain prints the message and returns 2.
struct BadInput {
    std::string message;
};

// Thrown when the database refuses a statement; adminMain prints the message and returns 1.
struct DatabaseFailure {
    std::string message;
};

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t highest)
{
    // At most 12 digits keeps the value under 10^12, so stoll cannot overflow; a sign, blank or
    // empty text gives nullopt.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::int64_t v = std::stoll(std::string(text));
    // "999" with highest 999 passes, while "1000" gives nullopt.
    return v <= highest ? std::optional(v) : std::nullopt;
}

// Dispatches one admin command on a leased connection, writing the results to `out`; every failure
// leaves as a BadInput or DatabaseFailure exception.
class Admin {
public:
    Admin(sql::Connection &db, std::ostream &out)
        : m_db(db)
        , m_out(out)
    {
    }

    void run(const std::vector<std::string> &words)
    {
        // The size test comes first, so words[0] and words[1] are read only when there are at
        // least two words; no words at all end in BadInput.
        const auto is = [&](std::string_view a, std::string_view b, std::size_t count) {
            return words.size() == count && words[0] == a && words[1] == b;
        };
        if (is("config", "show", 2))
            configShow();
        else if (is("config", "set", 5))
            configSet(words[2], words[3], unescapeLine(words[4]));
        else if (is("post", "list", 2))
            postList();
        else if (is("post", "pin", 4))
            postPin(words[2], words[3]);
        else if (is("post", "delete", 3))
            postDelete(words[2]);
        else if (is("block", "add", 3))
            blockAdd(words[2]);
        else if (is("block", "remove", 3))
            blockRemove(words[2]);
        else
            throw BadInput {"unknown command or wrong number of words (see admin --help)"};
    }

private:
    // These three wrappers replace result checks with exceptions, so each command reads as
    // straight-line code.
    sql::Use prepare(std::string_view text)
    {
        auto use = m_db.prepare(text);
        if (!use)
            throw DatabaseFailure {use.error()};
        return std::move(*use);
    }

    void execute(sql::Use &use)
    {
        if (!use.execute())
            throw DatabaseFailure {m_db.lastError()};
    }

    std::vector<sql::Row> rows(sql::Use &use)
    {
        std::vector<sql::Row> out;
        // SIZE_MAX lifts the row cap, so every matching row is read.
        if (!use.rows(out, SIZE_MAX))
            throw DatabaseFailure {m_db.lastError()};
        return out;
    }

    // Records 1 and 3 are named by id and the others by 版本 when it is AD, AD2 or 平台; anything else
    // prints as "id=N", a name config set does not accept.
    static std::string rowName(const sql::Row &row)
    {
        if (row[0] == "1" || row[0] == "3")
            return row[0];
        if (std::find(kNamedRows.begin(), kNamedRows.end(), row[1]) != kNamedRows.end())
            return row[1];
        return "id=" + row[0];
    }

    void configShow()
    {
        // kConfigColumns is read as the id followed by the six fields in kConfigFields order,
        // which is why field f sits at row[f + 1].
        auto use = prepare("SELECT " + std::string(kConfigColumns) + " FROM 配置 ORDER BY id");
        for (const auto &row : rows(use))
            for (std::size_t f = 0; f < kConfigFields.size(); ++f)
                m_out << rowName(row) << '\t' << kConfigFields[f] << '\t' << escapeLine(row[f + 1]) << '\n';
    }

    // The id of a record named as config set names it.
    std::int64_t recordId(const std::string &name)
    {
        // Records 1 and 3 are taken by id without a lookup; whether they exist shows only once the
        // update reports how many rows changed.
        if (name == "1" || name == "3")
            return name == "1" ? 1 : 3;
        if (std::find(kNamedRows.begin(), kNamedRows.end(), name) == kNamedRows.end())
            throw BadInput {"ROW is AD, AD2, 1, 3 or 平台, not \"" + name + "\""};
        auto use = prepare("SELECT id FROM 配置 WHERE 版本=?1 ORDER BY id");
        use.bind(1, name);
        const auto found = rows(use);
        // A named record must appear exactly once, because the program only reads it then; zero or
        // duplicate rows are refused rather than guessed at.
        if (found.size() != 1)
            throw BadInput {"record " + name + " is there " + std::to_string(found.size())
                + " times; the program reads it only when it is there once"};
        return std::stoll(found[0][0]);
    }

    void configSet(const std::string &rowName, const std::string &field, const std::string &value)
    {
        const auto named = std::find(kConfigFields.begin(), kConfigFields.end(), field);
        std::size_t index = static_cast<std::size_t>(named - kConfigFields.begin());
        if (named == kConfigFields.end()) {
            // A FIELD given by number: "4" becomes index 2, 内容; "1", "8" or "02x" are refused.
            const auto number = wholeNumber(field, 7);
            if (!number || *number < 2)
                throw BadInput {"FIELD is one of 版本 信息 内容 公告 备用 最新版本 or 2-7, not \"" + field + "\""};
            index = static_cast<std::size_t>(*number - 2);
        }
        const std::int64_t id = recordId(rowName);
        // Changing 版本 renames the record, so a name already held by another record is refused;
        // otherwise recordId would later find it twice.
        if (index == 0) {
            auto taken = prepare("SELECT count(*) FROM 配置 WHERE 版本=?1 AND id<>?2");
            taken.bind(1, value).bind(2, id);
            if (!taken.next())
                throw DatabaseFailure {m_db.lastError()};
            if (taken.number(0) > 0)
                throw BadInput {"another record already has 版本 \"" + value + "\""};
        }
        // The column name comes from our own list, never from the command line.
        auto update = prepare("UPDATE 配置 SET " + std::string(kConfigFields[index]) + "=?1 WHERE id=?2");
        update.bind(1, value).bind(2, id);
        execute(update);
        // Zero changed rows means the id was never there, for example record 3 before any block
        // list has been saved.
        if (m_db.changes() == 0)
            throw BadInput {"there is no record " + rowName};
        m_out << rowName << '\t' << kConfigFields[index] << '\t' << escapeLine(value) << '\n';
    }

    // Post title and content are stored as cipher text under the empty key in GBK; they are
    // decoded and then converted to UTF-8 for printing.
    static std::string plain(const std::string &cipher)
    {
        return engine::text::gbkToUtf8(engine::cipher::DecodeText(cipher, ""));
    }

    void postList()
    {
        // Pinned posts (level above 0) come first, highest level first, then the newest id first
        // within each group.
        auto use
            = prepare("SELECT id,级别,备注1,时间,发布人,标题,内容 FROM 广告 ORDER BY 级别>0 DESC, 级别 DESC, id DESC");
        for (const auto &row : rows(use))
            m_out << row[0] << '\t' << row[1] << '\t' << row[2] << '\t' << escapeLine(row[3]) << '\t'
                  << escapeLine(row[4]) << '\t' << escapeLine(plain(row[5])) << '\t' << escapeLine(plain(row[6]))
                  << '\n';
    }

    static std::int64_t postId(const std::string &text)
    {
        // INT64_MAX / 10 is above any 12-digit number, so every number wholeNumber accepts passes
        // as an id.
        const auto id = wholeNumber(text, INT64_MAX / 10);
        if (!id)
            throw BadInput {"ID is a post number, not \"" + text + "\""};
        return *id;
    }

    void postPin(const std::string &idText, const std::string &levelText)
    {
        const std::int64_t id = postId(idText);
        const auto level = wholeNumber(levelText, kMaxLevel);
        if (!level)
            throw BadInput {"LEVEL is a whole number from 0 to 999, not \"" + levelText + "\""};
        auto use = prepare("UPDATE 广告 SET 级别=?1 WHERE id=?2");
        use.bind(1, *level).bind(2, id);
        execute(use);
        if (m_db.changes() == 0)
            throw BadInput {"there is no post " + idText};
        m_out << "post " << id << " level " << *level << '\n';
    }

    void postDelete(const std::string &idText)
    {
        const std::int64_t id = postId(idText);
        auto use = prepare("DELETE FROM 广告 WHERE id=?1");
        use.bind(1, id);
        execute(use);
        if (m_db.changes() == 0)
            throw BadInput {"there is no post " + idText};
        m_out << "post " << id << " deleted\n";
    }

    std::vector<std::string> blockList()
    {
        // A missing record 3 reads as an empty list.
        auto use = prepare("SELECT 内容 FROM 配置 WHERE id=3");
        const auto found = rows(use);
        return found.empty() ? std::vector<std::string> {} : engine::gateway::blockItems(found[0][0]);
    }

    void saveBlockList(const std::vector<std::string> &items)
    {
        // The upsert creates record 3 named 屏蔽 when it is missing; when it exists, only its 内容 is
        // replaced and its name is kept.
        auto use = prepare("INSERT INTO 配置 (id,版本,内容) VALUES (?1,'屏蔽',?2) "
                           "ON CONFLICT (id) DO UPDATE SET 内容=excluded.内容");
        use.bind(1, kBlockRecord).bind(2, engine::gateway::joinBlockItems(items));
        execute(use);
    }

    static void checkItem(const std::string &item)
    {
        const bool control = std::any_of(
            item.begin(), item.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        // The separator is refused because the item would otherwise be read back as two items; an
        // empty item is refused because splitting ignores empty items.
        if (item.empty() || control || item.find(engine::gateway::kBlockSeparator) != std::string::npos)
            throw BadInput {"ITEM is a non-empty word or identity without \"|$\" or control characters"};
        // The program shows text in GBK, so an item it could not show is refused before it is
        // stored.
        if (!engine::text::utf8ToGbk(item))
            throw BadInput {"ITEM has characters the program cannot show (not in GBK)"};
    }

    void blockAdd(const std::string &item)
    {
        checkItem(item);
        // Reading the list, changing it and writing it back happen in one transaction, so a change
        // by a running server cannot fall between the read and the write.
        sql::Transaction transaction(m_db);
        auto items = blockList();
        if (std::find(items.begin(), items.end(), item) != items.end()) {
            // A duplicate is reported and returns without writing and without committing; the exit
            // code is still 0.
            m_out << "already blocked: " << item << '\n';
            return;
        }
        items.push_back(item);
        saveBlockList(items);
        if (!transaction.commit())
            throw DatabaseFailure {m_db.lastError()};
        m_out << "blocked: " << item << '\n';
    }

    void blockRemove(const std::string &item)
    {
        // Removal only needs an exact match, so items are not checked here as they are in
        // blockAdd.
        sql::Transaction transaction(m_db);
        auto items = blockList();
        const auto it = std::find(items.begin(), items.end(), item);
        if (it == items.end())
            throw BadInput {"\"" + item + "\" is not on the block list"};
        items.erase(it);
        saveBlockList(items);
        if (!transaction.commit())
            throw DatabaseFailure {m_db.lastError()};
        m_out << "unblocked: " << item << '\n';
    }

    sql::Connection &m_db;
    std::ostream &m_out;
};

// A database a server has set up, with one connection; null (and one line on `err`) when it
// cannot be opened.
std::unique_ptr<Store> openExisting(const std::string &database, std::ostream &err)
{
    Store::Options options;
    options.database = database;
    options.connections = 1;
    // With create off, a path that holds no gateway database fails instead of producing an empty
    // one.
    options.create = false;
    auto store = Store::open(options, engine::text::localNow());
    if (!store) {
        err << "qingluan-gateway admin: " << store.error() << '\n';
        return nullptr;
    }
    return std::move(*store);
}

// Table by table, the columns a migration copies, ids included, so that view counts and the
// program's "Select … where id=N" keep pointing at the same posts.
struct CopiedTable {
    std::string_view name;
    std::string_view columns;
    std::string_view parameters;
    bool hasIds;
};
// Each parameters list has one placeholder per column, and rows are bound in column order. 配置 and
// post_log get no sequence step: 配置 ids are copied but its sequence is left as it stands, and
// post_log carries no ids.
constexpr std::array<CopiedTable, 4> kCopiedTables = {{
    {"配置", kConfigColumns, "?1,?2,?3,?4,?5,?6,?7", false},
    {"广告", kPostColumns, "?1,?2,?3,?4,?5,?6,?7,?8,?9", true},
    {"qqsys", kSiteCopyColumns, "?1,?2,?3,?4,?5,?6,?7,?8,?9", true},
    {"post_log", "address,kind,at", "?1,?2,?3", false},
}};

// SQLite's AUTOINCREMENT never hands out an id again, even one of a deleted post; the
// sequence on the other side starts past the highest id it ever gave.
engine::Result<bool> continueIds(sql::Connection &from, sql::Connection &to, std::string_view table)
{
    // The table name comes from kCopiedTables only. Example: posts up to 42 were ever given and 41
    // and 42 were deleted, so seq is 42, max(id) is 40, and next becomes 43.
    auto highest = from.prepare("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name=?1),0),"
                                "coalesce((SELECT max(id) FROM "
        + std::string(table) + "),0))");
    if (!highest || !highest->bind(1, table).next())
        return engine::Error {from.lastError()};
    const std::int64_t next = highest->number(0) + 1;
    // setval with false makes the next nextval return exactly `next` instead of `next` + 1.
    auto set = to.prepare("SELECT setval(pg_get_serial_sequence(?1,'id'), ?2::bigint, false)");
    if (!set || !set->bind(1, table).bind(2, next).next())
        return engine::Error {to.lastError()};
    return true;
}

engine::Result<bool> copyTables(sql::Connection &from, sql::Connection &to, std::ostream &out)
{
    for (const auto &table : kCopiedTables) {
        const std::string name(table.name);
        // Ordering by rowid copies rows in the order SQLite holds them, so the new rows are
        // inserted in the same order.
        auto rows = from.prepare("SELECT " + std::string(table.columns) + " FROM " + name + " ORDER BY rowid");
        std::vector<sql::Row> all;
        if (!rows || !rows->rows(all, SIZE_MAX))
            return engine::Error {"reading " + name + ": " + from.lastError()};
        const std::string insertText = "INSERT INTO " + name + " (" + std::string(table.columns) + ") VALUES ("
            + std::string(table.parameters) + ")";
        for (const auto &row : all) {
            auto insert = to.prepare(insertText);
            if (!insert)
                return engine::Error {"writing " + name + ": " + insert.error()};
            for (std::size_t c = 0; c < row.size(); ++c)
                insert->bind(static_cast<int>(c + 1), row[c]);
            if (!insert->execute())
                return engine::Error {"writing " + name + ": " + to.lastError()};
        }
        if (table.hasIds)
            if (auto r = continueIds(from, to, table.name); !r)
                return r;
        // The row counts go to the stream migrate buffers, so they are printed only after the
        // whole copy has committed.
        out << name << '\t' << all.size() << " rows\n";
    }
    return true;
}

int migrate(const std::string &source, const std::string &target, std::ostream &out, std::ostream &err)
{
    const auto from = parseLocation(source);
    const auto to = parseLocation(target);
    // Only SQLite to PostgreSQL is accepted; any other pairing, or a location that does not parse,
    // exits with 2 before anything is opened.
    if (!from || !to || from->backend != sql::Backend::Sqlite || to->backend != sql::Backend::Postgres) {
        err << "qingluan-gateway admin: migrate copies an SQLite database (--db) into a postgresql:// one\n";
        return 2;
    }
    auto sourceStore = openExisting(source, err);
    if (!sourceStore)
        return 2;
    auto sourceDb = sourceStore->lease();
    // The copy is what fills the new database, in the transaction that sets it up: it is there
    // whole or not at all.
    std::ostringstream copied;
    Store::Options targetOptions;
    targetOptions.database = target;
    targetOptions.connections = 1;
    // The callback reads from the source connection while the target's setup transaction is open,
    // and a failure anywhere makes Store::open fail as a whole.
    targetOptions.fill = [&](sql::Connection &db) { return copyTables(*sourceDb, db, copied); };
    auto targetStore = Store::open(targetOptions, engine::text::localNow());
    if (!targetStore) {
        err << "qingluan-gateway admin: migrate: " << targetStore.error() << '\n';
        return 1;
    }
    // An unseeded store means the target already held a gateway database, so fill never ran.
    if (!(*targetStore)->seeded()) {
        err << "qingluan-gateway admin: migrate: " << shownLocation(target)
            << " already holds a gateway database; nothing was copied\n";
        return 2;
    }
    out << copied.str() << "copied into " << shownLocation(target) << '\n';
    return 0;
}

} // namespace

std::string escapeLine(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Backslash is escaped as well, so unescapeLine can tell an escape from a literal
        // backslash: a tab becomes "\t" and a backslash becomes "\\".
        const auto e = std::find_if(kLineEscapes.begin(), kLineEscapes.end(), [c](auto p) { return p.first == c; });
        if (e == kLineEscapes.end()) {
            out += c;
        } else {
            out += '\\';
            out += e->second;
        }
    }
    return out;
}

std::string unescapeLine(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the last character, `next` is '\0', which matches no escape letter, so a trailing
        // backslash is kept as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const auto e
            = std::find_if(kLineEscapes.begin(), kLineEscapes.end(), [next](auto p) { return p.second == next; });
        if (text[i] == '\\' && e != kLineEscapes.end()) {
            out += e->first;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int adminMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    std::string path = "gateway.sqlite";
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << kAdminUsage;
            return 0;
        }
        // Options are read only before the first command word, so a later word starting with "--",
        // such as a VALUE, stays a word. A --db with nothing after it falls through to the
        // unknown-option error.
        if (words.empty() && args[i] == "--db" && i + 1 < args.size()) {
            path = args[++i];
        } else if (words.empty() && args[i].rfind("--db=", 0) == 0) {
            path = args[i].substr(5);
        } else if (words.empty() && args[i].rfind("--", 0) == 0) {
            err << "qingluan-gateway admin: unknown option " << args[i] << " (see admin --help)\n";
            return 2;
        } else {
            words.push_back(args[i]);
        }
    }
    // migrate is handled before any store is opened, because it opens both databases itself and
    // needs the source to be SQLite.
    if (words.size() == 2 && words[0] == "migrate")
        return migrate(path, words[1], out, err);
    auto store = openExisting(path, err);
    if (!store)
        return 2;
    auto db = store->lease();
    try {
        // Each command runs on the single connection leased from the store.
        Admin(*db, out).run(words);
    } catch (const BadInput &e) {
        err << "qingluan-gateway admin: " << e.message << '\n';
        return 2;
    } catch (const DatabaseFailure &e) {
        err << "qingluan-gateway admin: database error: " << e.message << '\n';
        return 1;
    }
    return 0;
}

} // namespace ql::gateway
