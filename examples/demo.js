// The demo's page: kxhost.exe demo.js URL...
// With a first argument "--analytics", the last URL is a recorder's channel whose shapes and captures are shown too.
var WIDTH = 1056, VIDEO_HEIGHT = 594, STRIP_HEIGHT = 130;
var withAnalytics = args[0] == "--analytics" && args.shift();
resize(WIDTH, VIDEO_HEIGHT + (withAnalytics ? STRIP_HEIGHT : 0));
moveControl(control, 0, 0, WIDTH, VIDEO_HEIGHT);

var views = 1;
for (var side = 1; views < args.length; side++)
    views = side * side;

control.ICreatePanel(views, views, true);
control.IEnableExchangeView(1);
for (var view = 0; view < args.length; view++)
    control.IStartView(args[view], view);
on("IGetViewInfo", function (selected) { log("view " + selected + " is selected"); });

// The strip of captures fills a second control.
function showAnalytics(view, liveUrl) {
    var ONE_ROW = 1, ALL_KINDS = 15;
    var strip = createControl(0, VIDEO_HEIGHT, WIDTH, STRIP_HEIGHT);
    control.IVideoPanelLinkSmartSnapPanel(strip.ICreateSmartSnapPanel(12, ONE_ROW, 1));
    control.IEnableShowSmart(view, 1);
    control.ISetSmartAbility(view, ALL_KINDS);

    var url = /^zuta:\/\/(.*?):(.*)@(.*?)\/.*idc=(\d+)/.exec(liveUrl);
    control.ICreateSmartSnap(view, "zuta://" + url[3] + "/mode=smart&idc=" + url[4], url[1], url[2], 1);
    control.ISmartSnapStart(view);
}

if (withAnalytics)
    showAnalytics(args.length - 1, args[args.length - 1]);

function allHavePictures() {
    for (var view = 0; view < args.length; view++) {
        if (control.IGetBitrate(view) == 0)
            return false;
    }
    return true;
}

log(waitFor(allHavePictures, 30000) ? "demo: playing" : "demo: not every stream plays");
waitForClose();
