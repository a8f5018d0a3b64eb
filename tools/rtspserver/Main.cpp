// An RTSP server on the loopback address, for the tests, the demo and the benchmark.
#include "ClipSource.h"

#include <gst/rtsp-server/rtsp-server.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: rtspserver [SETTING...] /PATH [SETTING...] [/PATH [SETTING...]]...
Prints its port, then "session opened ID", "teardown ID" and "session closed ID" as they happen. Each session
plays from the start.

Before the first path:
    port=N                   else any free one
    basic=USER:PASSWORD, digest=USER:PASSWORD
    timeout=SECONDS          of a session that is not kept alive
    forget=SECONDS           after which each session is dropped, so that its requests get 454
    refuse=METHOD,...[:CODE] answered with CODE (else 501) and then the connection closed; OPTIONS does not list them
After a path:
    clip=FILE                .h264, .hevc, .mjpeg or .mkv
    loop=1  fps=25
    fields=1                 each two pictures of the clip are the fields of one frame, sent under one time
    pay=PROPERTIES           of the clip's payloader
    audio=PIPELINE           a GStreamer pipeline that ends in a payloader
    only=udp, only=tcp       the one lower transport served; SETUP for the other gets 461
)";

// Ties a login to the media: RequireLogin puts this role in the user's token, and Mount grants the
// same role access. If the two differed, a correct login would still be denied.
constexpr const char* kRole = "viewer";

struct Settings : std::map<std::string, std::string> {
    std::string Get(const std::string& name, const std::string& otherwise = {}) const
    {
        // Unlike the map's [] this adds no entry, so later contains() checks stay true to the
        // command line. A setting given with an empty value yields that empty value, not the
        // fallback.
        return contains(name) ? at(name) : otherwise;
    }
};

// Runs for each media that the factory builds. Factories do not share media by default, so each
// session gets an appsrc of its own that starts at the first frame. Both lookups return
// references, which are released here.
void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer clip)
{
    GstElement* pipeline = gst_rtsp_media_get_element(media);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "clip");
    static_cast<const ClipSource*>(clip)->Feed(source);
    gst_object_unref(source);
    gst_object_unref(pipeline);
}

void Mount(GstRTSPServer* server, const std::string& path, const Settings& settings)
{
    // The signal handler keeps a pointer to its clip, so clips must neither move nor die while the
    // server runs. A list keeps its elements in place as it grows, and static keeps them beyond
    // this call.
    static std::list<ClipSource> clips;
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    std::string launch;
    if (settings.contains("clip")) {
        ClipSource& clip = clips.emplace_back(settings.Get("clip"), std::stod(settings.Get("fps", "25")),
                                              settings.contains("loop"), settings.contains("fields"));
        // The settings of "pay" come right after the payloader's name, so they become its
        // properties: pay=mtu=1200 gives "rtph264pay name=pay0 mtu=1200".
        launch = "appsrc name=clip ! " + clip.Payloader() + " name=pay0 " + settings.Get("pay");
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), &clip);
    }
    // The server finds its streams as pay0, pay1 and so on without gaps, so audio alone must be
    // pay0. The name lands on the last element of the audio pipeline, which is why that has to be
    // a payloader.
    if (settings.contains("audio"))
        launch += " " + settings.Get("audio") + (launch.empty() ? " name=pay0" : " name=pay1");
    gst_rtsp_media_factory_set_launch(factory, ("( " + launch + " )").c_str());
    // Without this setting the library's default transports stay. A value other than "tcp" selects
    // UDP.
    if (const std::string only = settings.Get("only"); !only.empty())
        gst_rtsp_media_factory_set_protocols(factory,
                                             only == "tcp" ? GST_RTSP_LOWER_TRANS_TCP : GST_RTSP_LOWER_TRANS_UDP);
    // These permissions are consulted once a login is required. The role needs both, one to see
    // the media and one to have it built.
    gst_rtsp_media_factory_add_role(factory, kRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                    GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
    // The mount points take over the factory, so it is not released here.
    gst_rtsp_mount_points_add_factory(gst_rtsp_server_get_mount_points(server), path.c_str(), factory);
}

void RequireLogin(GstRTSPServer* server, const std::string& login, bool digest)
{
    // Splits at the first colon, so "ann:a:b" is user "ann" with password "a:b". Without a colon
    // the second substr throws std::out_of_range, which main reports before it exits.
    const std::string user = login.substr(0, login.find(':'));
    const std::string password = login.substr(user.size() + 1);
    GstRTSPAuth* auth = gst_rtsp_auth_new();
    GstRTSPToken* token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, kRole, nullptr);
    gst_rtsp_auth_set_supported_methods(auth, digest ? GST_RTSP_AUTH_DIGEST : GST_RTSP_AUTH_BASIC);
    if (digest)
        gst_rtsp_auth_add_digest(auth, user.c_str(), password.c_str(), token);
    else
        gst_rtsp_auth_add_basic(auth, gst_rtsp_auth_make_basic(user.c_str(), password.c_str()), token);
    gst_rtsp_server_set_auth(server, auth);
}

// One set of rules for the whole server. The signal handlers get a pointer to it as their user
// data. A forgetSeconds of 0 means that sessions are not dropped early.
struct SessionRules {
    unsigned timeoutSeconds = 60;
    unsigned forgetSeconds = 0;
    std::vector<std::string> refused;
    GstRTSPStatusCode refusal = GST_RTSP_STS_NOT_IMPLEMENTED;
};

// What the timer needs to drop one session. It owns a reference to each object, so both are still
// valid if the client has gone by the time the timer fires.
struct Forgetting {
    GstRTSPSessionPool* pool;
    GstRTSPSession* session;
};

gboolean Forget(gpointer data)
{
    const auto* forgetting = static_cast<Forgetting*>(data);
    // If the session has already left the pool, after a teardown for example, there is nothing to
    // remove and only the references are given back.
    gst_rtsp_session_pool_remove(forgetting->pool, forgetting->session);
    g_object_unref(forgetting->pool);
    g_object_unref(forgetting->session);
    delete forgetting;
    return G_SOURCE_REMOVE;
}

void OnNewSession(GstRTSPClient* client, GstRTSPSession* session, gpointer data)
{
    const auto& rules = *static_cast<const SessionRules*>(data);
    gst_rtsp_session_set_timeout(session, rules.timeoutSeconds);
    // The timeout is sent to the client even when it is the default, and the library's extra grace
    // time is turned off, so a session expires close to the time announced.
    g_object_set(session, "timeout-always-visible", TRUE, "extra-timeout", 0, nullptr);
    // Counted from the start of the session; keeping it alive does not postpone this.
    if (rules.forgetSeconds != 0) {
        auto* forgetting =
            new Forgetting{gst_rtsp_client_get_session_pool(client), GST_RTSP_SESSION(g_object_ref(session))};
        g_timeout_add_seconds(rules.forgetSeconds, Forget, forgetting);
    }
    std::printf("session opened %s\n", gst_rtsp_session_get_sessionid(session));
}

// A client is done with a session once it has asked to end it, though the server may take a while to remove it.
void OnTeardown(GstRTSPClient*, GstRTSPContext* context, gpointer)
{
    // The session is null when the request did not name a known one.
    if (context->session)
        std::printf("teardown %s\n", gst_rtsp_session_get_sessionid(context->session));
}

gboolean CloseClient(gpointer client)
{
    gst_rtsp_client_close(GST_RTSP_CLIENT(client));
    // Gives back the reference that Refuse took for the timer.
    g_object_unref(client);
    return G_SOURCE_REMOVE;
}

// As a server that does not know the method: it answers, and then hangs up.
GstRTSPStatusCode Refuse(GstRTSPClient* client, GstRTSPContext*, gpointer rules)
{
    // Closing the client here would cut it off before its answer is sent, so the close waits this
    // long on the main loop. The status returned below becomes the answer, and the library does
    // not go on to handle the request.
    constexpr unsigned kAnswerMs = 100;
    g_timeout_add(kAnswerMs, CloseClient, g_object_ref(client));
    return static_cast<const SessionRules*>(rules)->refusal;
}

void UnlistRefused(GstRTSPClient*, GstRTSPContext*, GstRTSPMessage* response, gpointer data)
{
    const auto& rules = *static_cast<const SessionRules*>(data);
    gchar* listed = nullptr;
    // Runs for each message that goes out, but only one with a Public header, as in the answer to
    // OPTIONS, is changed.
    if (gst_rtsp_message_get_header(response, GST_RTSP_HDR_PUBLIC, &listed, 0) != GST_RTSP_OK)
        return;
    // The header text belongs to the message, so the work is done on a copy. With PLAY refused,
    // "OPTIONS, DESCRIBE, PLAY" becomes "OPTIONS, DESCRIBE". The names are compared exactly, so
    // they must be given in capitals as the header has them.
    gchar** methods = g_strsplit(listed, ",", -1);
    std::string kept;
    for (gchar** each = methods; *each; ++each) {
        // g_strstrip trims in place and returns the same pointer, so g_strfreev can still free the
        // array afterwards.
        const std::string name = g_strstrip(*each);
        if (std::find(rules.refused.begin(), rules.refused.end(), name) == rules.refused.end())
            kept += (kept.empty() ? "" : ", ") + name;
    }
    g_strfreev(methods);
    // The old header must go first, or the answer would carry both lists.
    gst_rtsp_message_remove_header(response, GST_RTSP_HDR_PUBLIC, -1);
    gst_rtsp_message_add_header(response, GST_RTSP_HDR_PUBLIC, kept.c_str());
}

void OnClient(GstRTSPServer*, GstRTSPClient* client, gpointer rules)
{
    g_signal_connect(client, "new-session", G_CALLBACK(OnNewSession), rules);
    g_signal_connect(client, "teardown-request", G_CALLBACK(OnTeardown), nullptr);
    // Copied by value, because the name is rewritten below while UnlistRefused still needs the
    // original spelling.
    for (std::string method : static_cast<const SessionRules*>(rules)->refused) {
        // Turns a method into the form used in signal names: GET_PARAMETER becomes
        // "pre-get-parameter-request".
        std::transform(method.begin(), method.end(), method.begin(),
                       [](char c) { return c == '_' ? '-' : std::tolower(c); });
        g_signal_connect(client, ("pre-" + method + "-request").c_str(), G_CALLBACK(Refuse), rules);
    }
    g_signal_connect(client, "send-message", G_CALLBACK(UnlistRefused), rules);
}

SessionRules ReadRules(const Settings& settings)
{
    SessionRules rules{.timeoutSeconds = unsigned(std::stoi(settings.Get("timeout", "60"))),
                       .forgetSeconds = unsigned(std::stoi(settings.Get("forget", "0")))};
    std::string refused = settings.Get("refuse");
    // For "PLAY,PAUSE:405" the colon is at 10, so the refusal is 405 and the list shrinks to
    // "PLAY,PAUSE". Without a colon the default code stays.
    if (const size_t colon = refused.find(':'); colon != refused.npos) {
        rules.refusal = GstRTSPStatusCode(std::stoi(refused.substr(colon + 1)));
        refused.resize(colon);
    }
    for (size_t start = 0; start < refused.size();) {
        // The last name has no comma after it, so the end is capped at the length. "PLAY,PAUSE"
        // gives 0 to 4 and then 5 to 10, after which start is 11 and the loop ends. An empty list
        // adds no names.
        const size_t end = std::min(refused.find(',', start), refused.size());
        rules.refused.push_back(refused.substr(start, end - start));
        start = end + 1;
    }
    return rules;
}

// Reports each session that leaves the pool, whether by teardown, by timeout or through Forget.
void OnSessionRemoved(GstRTSPSessionPool*, GstRTSPSession* session, gpointer)
{
    std::printf("session closed %s\n", gst_rtsp_session_get_sessionid(session));
}

gboolean ExpireSessions(gpointer pool)
{
    // An idle session leaves the pool only when the pool is cleaned up, so this timer is what
    // makes timeouts take effect, at most about a quarter of a second late.
    gst_rtsp_session_pool_cleanup(static_cast<GstRTSPSessionPool*>(pool));
    return G_SOURCE_CONTINUE;
}

void Configure(GstRTSPServer* server, const Settings& settings)
{
    constexpr int kBacklog = 256;
    gst_rtsp_server_set_address(server, "127.0.0.1");
    // Port 0 lets the system choose a free one, which main reads back once the server is attached.
    gst_rtsp_server_set_service(server, settings.Get("port", "0").c_str());
    gst_rtsp_server_set_backlog(server, kBacklog);
    // Digest wins when both kinds of login are given.
    if (settings.contains("basic") || settings.contains("digest"))
        RequireLogin(server, settings.Get("digest", settings.Get("basic")), settings.contains("digest"));

    // Static because the handlers keep its address for as long as the server runs, long after this
    // function has returned.
    static const SessionRules rules = ReadRules(settings);
    g_signal_connect(server, "client-connected", G_CALLBACK(OnClient), const_cast<SessionRules*>(&rules));
    GstRTSPSessionPool* sessions = gst_rtsp_server_get_session_pool(server);
    g_signal_connect(sessions, "session-removed", G_CALLBACK(OnSessionRemoved), nullptr);
    g_timeout_add(250, ExpireSessions, sessions);
}

} // namespace

int main(int argc, char** argv)
try {
    // Into a pipe, output would otherwise be held back in blocks, and a waiting reader would not
    // see the port or the session lines in time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gst_init(nullptr, nullptr);

    Settings general;
    std::map<std::string, Settings> mounts;
    Settings* current = &general;
    // A path switches the target, and the settings after it go there until the next path. Naming a
    // path again continues its earlier settings. The pointer stays valid as paths are added, since
    // a map does not move its entries.
    for (const std::string& argument : std::vector<std::string>(argv + 1, argv + argc)) {
        if (argument.starts_with('/'))
            current = &mounts[argument];
        else
            (*current)[argument.substr(0, argument.find('='))] = argument.substr(argument.find('=') + 1);
    }
    if (mounts.empty())
        throw std::runtime_error(kUsage);

    GstRTSPServer* server = gst_rtsp_server_new();
    Configure(server, general);
    for (const auto& [path, settings] : mounts)
        Mount(server, path, settings);
    // The address, port and login are set before this, as it opens the socket. The real port is
    // known only afterwards.
    if (gst_rtsp_server_attach(server, nullptr) == 0)
        throw std::runtime_error("cannot listen");
    std::printf("%d\n", gst_rtsp_server_get_bound_port(server));
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
