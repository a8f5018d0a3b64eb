// An RTSP server on the loopback address, for the tests, the demo and the benchmark.
#include "ClipSource.h"

#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <list>
#include <map>
#include <stdexcept>

namespace {

constexpr const char* kUsage = R"(usage: rtspserver [SETTING...] /PATH [SETTING...] [/PATH [SETTING...]]...
Prints its port, then "session opened" and "session closed" as they happen. Each session plays from the start.

Before the first path:
    port=N                   else any free one
    basic=USER:PASSWORD, digest=USER:PASSWORD
    timeout=SECONDS          of a session that is not kept alive
After a path:
    clip=FILE                .h264, .hevc, .mjpeg or .mkv
    loop=1  fps=25
    pay=PROPERTIES           of the clip's payloader
    audio=PIPELINE           a GStreamer pipeline that ends in a payloader
)";

constexpr const char* kRole = "viewer";

struct Settings : std::map<std::string, std::string> {
    std::string Get(const std::string& name, const std::string& otherwise = {}) const
    {
        return contains(name) ? at(name) : otherwise;
    }
};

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
    static std::list<ClipSource> clips;
    GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
    std::string launch;
    if (settings.contains("clip")) {
        ClipSource& clip =
            clips.emplace_back(settings.Get("clip"), std::stod(settings.Get("fps", "25")), settings.contains("loop"));
        launch = "appsrc name=clip ! " + clip.Payloader() + " name=pay0 " + settings.Get("pay");
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), &clip);
    }
    if (settings.contains("audio"))
        launch += " " + settings.Get("audio") + (launch.empty() ? " name=pay0" : " name=pay1");
    gst_rtsp_media_factory_set_launch(factory, ("( " + launch + " )").c_str());
    gst_rtsp_media_factory_add_role(factory, kRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                    GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
    gst_rtsp_mount_points_add_factory(gst_rtsp_server_get_mount_points(server), path.c_str(), factory);
}

void RequireLogin(GstRTSPServer* server, const std::string& login, bool digest)
{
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

void OnNewSession(GstRTSPClient*, GstRTSPSession* session, gpointer seconds)
{
    gst_rtsp_session_set_timeout(session, GPOINTER_TO_UINT(seconds));
    g_object_set(session, "timeout-always-visible", TRUE, "extra-timeout", 0, nullptr);
    std::puts("session opened");
}

void OnClient(GstRTSPServer*, GstRTSPClient* client, gpointer seconds)
{
    g_signal_connect(client, "new-session", G_CALLBACK(OnNewSession), seconds);
}

void OnSessionRemoved(GstRTSPSessionPool*, GstRTSPSession*, gpointer)
{
    std::puts("session closed");
}

gboolean ExpireSessions(gpointer pool)
{
    gst_rtsp_session_pool_cleanup(static_cast<GstRTSPSessionPool*>(pool));
    return G_SOURCE_CONTINUE;
}

void Configure(GstRTSPServer* server, const Settings& settings)
{
    constexpr int kBacklog = 256;
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, settings.Get("port", "0").c_str());
    gst_rtsp_server_set_backlog(server, kBacklog);
    if (settings.contains("basic") || settings.contains("digest"))
        RequireLogin(server, settings.Get("digest", settings.Get("basic")), settings.contains("digest"));

    const int seconds = std::stoi(settings.Get("timeout", "60"));
    g_signal_connect(server, "client-connected", G_CALLBACK(OnClient), GUINT_TO_POINTER(seconds));
    GstRTSPSessionPool* sessions = gst_rtsp_server_get_session_pool(server);
    g_signal_connect(sessions, "session-removed", G_CALLBACK(OnSessionRemoved), nullptr);
    g_timeout_add(250, ExpireSessions, sessions);
}

} // namespace

int main(int argc, char** argv)
try {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gst_init(nullptr, nullptr);

    Settings general;
    std::map<std::string, Settings> mounts;
    Settings* current = &general;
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
    if (gst_rtsp_server_attach(server, nullptr) == 0)
        throw std::runtime_error("cannot listen");
    std::printf("%d\n", gst_rtsp_server_get_bound_port(server));
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
