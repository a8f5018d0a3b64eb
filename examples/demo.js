// The demo's page: kxhost.exe demo.js URL...
resize(1152, 648);

var views = 1;
for (var side = 1; views < args.length; side++)
    views = side * side;

control.ICreatePanel(views, views, true);
control.IEnableExchangeView(1);
for (var view = 0; view < args.length; view++)
    control.IStartView(args[view], view);
on("IGetViewInfo", function (selected) { log("view " + selected + " is selected"); });

function allHavePictures() {
    for (var view = 0; view < args.length; view++) {
        if (control.IGetBitrate(view) == 0)
            return false;
    }
    return true;
}

log(waitFor(allHavePictures, 30000) ? "demo: playing" : "demo: not every stream plays");
waitForClose();
