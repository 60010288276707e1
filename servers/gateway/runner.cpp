#include "runner.h"

#include "postchecks.h"
#include "store.h"

#include "gateway/boardrules.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ql::gateway {
namespace {

namespace rules = engine::gateway;

constexpr int kRefusedByRule = rules::kBoardRule;
constexpr int kDatabaseError = rules::kDatabaseError;
constexpr std::int64_t kHour = 3600;

const std::string kConfigSelect = "SELECT " + std::string(kConfigColumns) + " FROM 配置 ";
const std::string kPostSelect = "SELECT " + std::string(kPostColumns) + " FROM 广告 ";

Outcome refused(std::string note)
{
    return {kRefusedByRule, {}, std::move(note)};
}

Outcome failed(sql::Connection &db)
{
    return {kDatabaseError, {}, db.lastError()};
}

// Numbers come from the matcher as at most 18 digits.
std::int64_t whole(const std::string &digits)
{
    return std::stoll(digits);
}

Outcome query(sql::Connection &db, const std::string &sqlText, const std::vector<std::string> &texts,
    const std::vector<std::int64_t> &numbers, std::size_t limit = kMaxAnswerRows)
{
    auto use = db.prepare(sqlText);
    if (!use)
        return failed(db);
    int index = 1;
    for (const auto &t : texts)
        use->bind(index++, t);
    for (const auto n : numbers)
        use->bind(index++, n);
    Outcome outcome;
    if (!use->rows(outcome.rows, std::min(limit, kMaxAnswerRows)))
        return failed(db);
    return outcome;
}

engine::Result<std::int64_t> count(sql::Connection &db, std::string_view sqlText, const std::vector<std::string> &texts,
    const std::vector<std::int64_t> &numbers)
{
    auto use = db.prepare(sqlText);
    if (!use)
        return engine::Error {db.lastError()};
    int index = 1;
    for (const auto &t : texts)
        use->bind(index++, t);
    for (const auto n : numbers)
        use->bind(index++, n);
    if (!use->next())
        return engine::Error {db.lastError()};
    return use->number(0);
}

engine::Result<std::vector<std::string>> blockList(sql::Connection &db)
{
    auto use = db.prepare("SELECT 内容 FROM 配置 WHERE id=3");
    if (!use)
        return engine::Error {db.lastError()};
    const sql::Step step = use->step();
    if (step == sql::Step::Done) // no record, no list
        return std::vector<std::string> {};
    if (step != sql::Step::HasRow)
        return engine::Error {db.lastError()};
    return rules::blockItems(use->text(0));
}

// Posts of one kind from one address within the last hour.
engine::Result<bool> underHourlyLimit(sql::Connection &db, std::string_view kind, const RunContext &context)
{
    const auto recent = count(db, "SELECT count(*) FROM post_log WHERE address=?1 AND kind=?2 AND at>?3",
        {std::string(context.client), std::string(kind)}, {engine::text::toSeconds(context.now) - kHour});
    if (!recent)
        return engine::Error {recent.error()};
    return *recent < rules::kPostsPerHour;
}

bool logPost(sql::Connection &db, std::string_view kind, const RunContext &context)
{
    const std::int64_t now = engine::text::toSeconds(context.now);
    auto prune = db.prepare("DELETE FROM post_log WHERE at<=?1");
    if (!prune || !prune->bind(1, now - kHour).execute())
        return false;
    auto add = db.prepare("INSERT INTO post_log (address,kind,at) VALUES (?1,?2,?3)");
    return add && add->bind(1, context.client).bind(2, kind).bind(3, now).execute();
}

// The rules every post shares, inside its transaction: the block list (poster and words), then
// the posts from the caller's address within the hour. nullopt when the post may go in.
std::optional<Outcome> sharedRules(sql::Connection &db, std::string_view poster,
    const std::vector<std::string_view> &texts, std::string_view kind, const RunContext &context)
{
    const auto blocked = blockList(db);
    if (!blocked)
        return failed(db);
    // The program's match, on the program's texts: whole GBK characters.
    std::vector<std::string> items;
    for (const std::string &item : *blocked) {
        if (auto gbk = engine::text::utf8ToGbk(item))
            items.push_back(std::move(*gbk)); // an item GBK cannot hold stands in no post
    }
    std::vector<std::string> gbkTexts;
    for (const std::string_view text : texts)
        gbkTexts.push_back(engine::text::utf8ToGbk(text).value_or(std::string()));
    switch (rules::matchBlockList(items, poster, {gbkTexts.begin(), gbkTexts.end()})) {
    case rules::BlockMatch::Poster:
        return refused("blocked-poster");
    case rules::BlockMatch::Word:
        return refused("blocked-word");
    case rules::BlockMatch::None:
        break;
    }
    const auto underLimit = underHourlyLimit(db, kind, context);
    if (!underLimit)
        return failed(db);
    if (!*underLimit)
        return refused("hourly-limit");
    return std::nullopt;
}

// The insert with its bound values, the address's log entry, and the commit: all or nothing.
Outcome commitPost(sql::Connection &db, sql::Use &insert, sql::Transaction &transaction, std::string_view kind,
    const RunContext &context)
{
    if (!insert.execute() || !logPost(db, kind, context) || !transaction.commit())
        return failed(db);
    return {};
}

Outcome insertPost(sql::Connection &db, const Statement &statement, const RunContext &context)
{
    const board::PostFields post = board::postFields(statement.values);
    board::PlainPost plain;
    if (auto why = board::checkPost(post, plain); !why.empty())
        return refused(why);

    sql::Transaction transaction(db);
    if (!transaction.begun())
        return failed(db);
    if (auto stop = sharedRules(db, post.poster, {plain.title, plain.content}, "post", context))
        return *stop;
    // The program lists the pinned posts and the newest ordinary ones; a poster may have one
    // post among them.
    const auto listed = count(db,
        "SELECT count(*) FROM 广告 WHERE 发布人=?1 AND (级别>0 OR id IN "
        "(SELECT id FROM 广告 WHERE 级别<1 ORDER BY id DESC LIMIT ?2))",
        {post.poster}, {rules::kListedRecentPosts});
    if (!listed)
        return failed(db);
    if (*listed > 0)
        return refused("already-listed");

    // The time is the server's, whatever the statement said; level and views start at 0.
    const std::string time = engine::text::gbkToUtf8(engine::text::formatDateTimeText(context.now));
    auto insert = db.prepare("INSERT INTO 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) "
                             "VALUES (?1,?2,?3,?4,0,0,?5,?6)");
    if (!insert)
        return failed(db);
    insert->bind(1, post.title).bind(2, post.content).bind(3, time).bind(4, post.poster);
    insert->bind(5, post.web).bind(6, post.qq);
    return commitPost(db, *insert, transaction, "post", context);
}

Outcome insertSiteCopy(sql::Connection &db, const Statement &statement, const RunContext &context)
{
    const auto &v = statement.values;
    if (auto why = board::checkSiteCopy(v); !why.empty())
        return refused(why);
    sql::Transaction transaction(db);
    if (!transaction.begun())
        return failed(db);
    if (auto stop = sharedRules(db, "", {v[0], v[1]}, "site-copy", context))
        return *stop;
    // The caller's address is the one this server sees, not the one the statement claims.
    auto insert = db.prepare("INSERT INTO qqsys (name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) "
                             "VALUES (?1,?2,?3,?4,?5,?6,1,'0')");
    if (!insert)
        return failed(db);
    insert->bind(1, v[0]).bind(2, v[1]).bind(3, v[2]).bind(4, v[3]).bind(5, context.client).bind(6, v[5]);
    return commitPost(db, *insert, transaction, "site-copy", context);
}

// Every reading counts one view: the count goes up by one whatever number the program sent, so
// two readers of the same post count twice and no caller can set the count.
Outcome countView(sql::Connection &db, const Statement &statement)
{
    const std::string &views = statement.values[0];
    if (views.empty() || views.size() > 18 || views.find_first_not_of("0123456789") != std::string::npos)
        return refused("views");
    auto use = db.prepare("UPDATE 广告 SET 备注1=备注1+1 WHERE id=?1");
    if (!use || !use->bind(1, whole(statement.values[1])).execute())
        return failed(db);
    return {};
}

// Each shape's rule, in the shapes' order: a shape without one does not build.
struct ShapeRule {
    Shape shape;
    Outcome (*run)(sql::Connection &db, const Statement &statement, const RunContext &context);
};

constexpr std::array<ShapeRule, engine::gateway::kShapeCount> kRules = {{
    {Shape::ConfigByVersion,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, kConfigSelect + "WHERE 版本=?1 ORDER BY id", {s.values[0]}, {});
        }},
    {Shape::ConfigById,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, kConfigSelect + "WHERE id=?1", {}, {whole(s.values[0])});
        }},
    {Shape::ConfigInfoByVersion,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, "SELECT 信息 FROM 配置 WHERE 版本=?1 ORDER BY id", {s.values[0]}, {});
        }},
    {Shape::PinnedPosts,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, kPostSelect + "WHERE 级别>?1 ORDER BY 级别 DESC, id DESC", {s.values[0]}, {});
        }},
    {Shape::RecentPosts,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, kPostSelect + "WHERE 级别<?1 ORDER BY id DESC LIMIT ?2", {s.values[1]},
                {std::min<std::int64_t>(whole(s.values[0]), kMaxAnswerRows)});
        }},
    {Shape::PostById,
        [](sql::Connection &db, const Statement &s, const RunContext &) {
            return query(db, kPostSelect + "WHERE id=?1", {}, {whole(s.values[0])});
        }},
    {Shape::CountView, [](sql::Connection &db, const Statement &s, const RunContext &) { return countView(db, s); }},
    {Shape::InsertPost, insertPost},
    {Shape::InsertSiteCopy, insertSiteCopy},
}};
static_assert(engine::gateway::coversEveryShape(kRules));

} // namespace

Outcome runStatement(sql::Connection &db, const Statement &statement, const RunContext &context)
{
    return kRules[static_cast<std::size_t>(statement.shape)].run(db, statement, context);
}

} // namespace ql::gateway
