// board: the information board through the same client the desktop program uses.

#include "command.h"
#include "gatewayoptions.h"

#ifdef QL_WITH_NET
#include "online/boardclient.h"
#include "online/gatewayclients.h"

#include "config/programconfig.h"
#include "gateway/identity.h"
#include "gateway/protocol.h"
#include "text/datetime.h"

#include <fstream>
#include <iostream>

namespace ql::cli {
namespace {

namespace gw = engine::gateway;

// --url is the gateway's address as qingluan.ini holds it; the script's own address is taken
// too. The whole command ends within --timeout, and an answer other than 200 is a failure.
online::GatewayClients clientsFrom(const Args &args)
{
    online::GatewayClients clients(gatewaySettings(args));
    clients.setConversationLimit(commandTimeout(args));
    clients.setStatusChecked(true);
    return clients;
}

online::BoardClient boardClient(const online::GatewayClients &clients)
{
    return {clients.primary(), clients.secondary(), clients.boardPage()};
}

// A failure on the way that still left an answer: said on stderr, the command goes on.
void note(const std::optional<net::Failure> &failure)
{
    if (failure)
        std::cerr << failure->text << '\n';
}

// The computer's identity as the board knows it, from the system's machine id.
std::string machineIdentity()
{
    // The paths are tried in order; the first with a non-empty first line gives the id, and with
    // neither the identity is made from an empty id.
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (std::getline(in, id) && !id.empty())
            return gw::machineIdentity(id, "");
    }
    return gw::machineIdentity("", "");
}

std::vector<gw::BoardRow> listed(const online::BoardClient &client)
{
    const auto rows = client.list();
    // A failed listing ends the command through UsageError, which the help text gives as exit 2.
    if (rows.failure)
        throw UsageError(rows.failure->text);
    return rows.value;
}

int runList(const online::BoardClient &client)
{
    // Titles arrive in GBK and are printed as escaped UTF-8, so each post stays on one output
    // line.
    for (const gw::BoardRow &row : listed(client))
        std::cout << row.id << '\t' << (row.pinned ? 1 : 0) << '\t' << row.views << '\t'
                  << escapeLineText(toUtf8(row.title)) << '\n';
    return 0;
}

// Line breaks as one "\n" each, as a post's lines are.
std::string lineText(const std::string &gbk)
{
    std::string text = toUtf8(gbk);
    // Erases the \r of each \r\n and searches again from the same place: "a\r\n\r\nb" becomes
    // "a\n\nb"; a lone \r stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return escapeLineText(text);
}

int runRead(const online::BoardClient &client, const std::string &id)
{
    // The row carries only the id given on the command line.
    gw::BoardRow shown;
    shown.id = id;
    const auto read = client.read(shown);
    // No post is a failure; a post that arrived with a failure is still printed after the failure
    // is noted.
    if (!read.value)
        throw UsageError(read.failure ? read.failure->text : "post " + quotedValue(id) + " not read");
    note(read.failure);
    const gw::BoardPost &post = *read.value;
    // Five lines in the order the help text lists, each with its line breaks escaped.
    for (const std::string &field : {post.title, post.time, post.content, post.webAddress, post.qq})
        std::cout << lineText(field) << '\n';
    return 0;
}

// The content as the content box holds it: line breaks (written as themselves or as \n, as
// read prints them) as "\r\n".
std::string boxText(const std::string &utf8, const char *what)
{
    std::string text;
    // Escapes are undone before the GBK conversion, then each \n becomes \r\n and any \r already
    // there is dropped, so "a\r\nb" and "a\\nb" both give "a\r\nb". Working byte by byte holds for
    // GBK, whose trail bytes never take the values of \r or \n.
    for (const char c : toGbk(unescapeLineText(utf8), what)) {
        if (c == '\n')
            text += "\r\n";
        else if (c != '\r')
            text += c;
    }
    return text;
}

int runPost(const online::BoardClient &client, const Args &args)
{
    gw::PostDraft draft;
    draft.title = toGbk(args.required("title"), "--title");
    draft.content = boxText(args.required("content"), "--content");
    // --site is optional and goes in empty when absent.
    draft.webAddress = toGbk(args.option("site").value_or(std::string()), "--site");
    draft.qq = toGbk(args.required("qq"), "--qq");
    // The current listing goes to post along with the draft, the machine identity and the local
    // time.
    const auto rows = listed(client);
    const auto posted = client.post(rows, draft, machineIdentity(), engine::text::localNow());
    // A refusal from the board's checks is exit 2 with the board's message, converted to UTF-8.
    if (posted.value.refusal)
        throw UsageError(toUtf8(*posted.value.refusal));
    // A post neither refused nor published reports the insert failure, with the transport failure
    // appended when there was one.
    if (!posted.value.published())
        throw UsageError(toUtf8(gw::boardmessages::insertFailed())
            + (posted.failure ? " (" + posted.failure->text + ")" : std::string()));
    note(posted.failure);
    std::cout << toUtf8(gw::boardmessages::published()) << '\n';
    // The site copy runs only after publishing; a copy count other than 1 is reported on stderr,
    // but the command still ends with 0.
    const auto copied = client.copyToSite(draft, engine::text::localNow());
    note(copied.failure);
    if (copied.value != 1)
        std::cerr << toUtf8(gw::boardmessages::siteCopyFailed(copied.value)) << '\n';
    return 0;
}

int runBoard(const std::vector<std::string> &argv)
{
    // Each subcommand needs its exact positional count: list and post only their name, read also
    // the id; anything else is a usage error.
    Args args(argv, {"url", "key", "response-key", "title", "content", "qq", "site", "timeout"});
    const auto &pos = args.positionals();
    const std::string what = pos.empty() ? std::string() : pos[0];
    if (what == "list" && pos.size() == 1)
        return runList(boardClient(clientsFrom(args)));
    if (what == "read" && pos.size() == 2)
        return runRead(boardClient(clientsFrom(args)), pos[1]);
    if (what == "post" && pos.size() == 1)
        return runPost(boardClient(clientsFrom(args)), args);
    throw UsageError("usage: board list|read ID|post --url URL …; see --help");
}

const Registrar boardReg {{"board",
    "usage: qingluan-cli board list --url URL [--key R] [--response-key Q] [--timeout S]\n"
    "       qingluan-cli board read --url URL [--key R] [--response-key Q] [--timeout S] ID\n"
    "       qingluan-cli board post --url URL --title T --content C --qq N [--site U] [--key R] [--response-key Q]\n"
    "                               [--timeout S]\n"
    "list: one line per listed post, pinned first: ID<TAB>PINNED<TAB>VIEWS<TAB>TITLE (PINNED 1 or 0).\n"
    "read: the post's title, time, content (line breaks as \\n), web address and QQ number, one per\n"
    "line; the reading counts as a view. post: the board's checks, then the post and its copy on the\n"
    "site; a check that refuses is exit 2 with the board's message. URL is the gateway's address as\n"
    "qingluan.ini's [gateway] url holds it (the script's address is taken too); the keys default to\n"
    "the program's. A gateway that cannot be reached, or answers with an HTTP status other than 200,\n"
    "is exit 2 with the reason.\n"
        + std::string(kTimeoutHelp),
    runBoard}};

} // namespace
} // namespace ql::cli
#endif
