// Calls one method of the control with awkward arguments; see SweepTest.cpp.
var VT_I2 = 2, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8, VT_BOOL = 11, VT_UI2 = 18, VT_UI4 = 19;
var IDCANCEL = 2;

answerDialog(IDCANCEL);

function repeated(text) {
    // Beyond every path, and beyond a 16-bit length.
    while (text.length < 70000)
        text += text;
    return text;
}

var texts = [null, "", repeated("A%s%n"), repeated("{2147483647,-2147483648},"),
             "zuta://" + repeated("h") + "/"];
var LEAST = -2147483648, MOST = 2147483647;
var numbers = [0, -1, 128, 256, LEAST, MOST];

// The nearest that a type has: an argument that does not fit would reach the method as 0.
function fitted(number, type) {
    if (type == VT_I2)
        return Math.max(-32768, Math.min(number, 32767));
    if (type == VT_UI2)
        return number & 0xFFFF;
    if (type == VT_UI4)
        return number >>> 0;
    if ((type == VT_R4 || type == VT_R8) && (number == LEAST || number == MOST))
        return number == LEAST ? NaN : 3e38;
    return type == VT_BOOL ? number != 0 : number;
}

// All texts are texts[text]. The first number, which is mostly a view, is `first`, and the others are `rest`.
function argumentList(types, text, first, rest) {
    var values = [], labels = [], number = first;
    for (var at = 0; at < types.length; at++) {
        if (types[at] == VT_BSTR) {
            values.push(texts[text]);
            labels.push("texts[" + text + "]");
        } else {
            values.push(fitted(number, types[at]));
            labels.push(values[at]);
            number = rest;
        }
    }
    return { label: "(" + labels.join(", ") + ")", values: values };
}

function argumentLists(types) {
    var lists = [], seen = {};
    function add(text, first, rest) {
        var list = argumentList(types, text, first, rest);
        if (!seen[list.label])
            lists.push(seen[list.label] = list);
    }
    for (var text = 0; text < texts.length; text++) {
        // Long texts are slow, and meet fewer numbers.
        var tried = texts[text] ? [0, MOST] : numbers;
        for (var index = 0; index < tried.length; index++) {
            add(text, tried[index], tried[index]);
            // With a view that exists, the other numbers get further.
            add(text, 0, tried[index]);
        }
    }
    return lists;
}

// The call that held the page longest, of those held to waits[""], and for how long.
var longest = { call: "", held: -1 };

// The page's pace: how long a batch of trivial calls holds it, just now and at best in this run. A busy machine slows
// each call of the page about as much as the batch, so a call that held the page beyond its moment is judged beside
// the pace just after it. A call that waited for a peer is slow at any pace.
var pace = { calls: 0, best: Infinity };
var PACE_BATCH_MS = 20, PACE_MOST_CALLS = 6400, PACE_FIRST_BATCHES = 3;

function batchMs() {
    var began = new Date().getTime();
    for (var call = 0; call < pace.calls; call++)
        control.IGetVersion();
    return new Date().getTime() - began;
}

function paceNow() {
    if (!pace.calls) {
        for (pace.calls = 50; pace.calls < PACE_MOST_CALLS && batchMs() < PACE_BATCH_MS; pace.calls *= 2) {
        }
        for (var batch = 1; batch < PACE_FIRST_BATCHES; batch++)
            pace.best = Math.min(pace.best, Math.max(batchMs(), 1));
    }
    var now = Math.max(batchMs(), 1);
    pace.best = Math.min(pace.best, now);
    return now;
}

// "" when a call that held the page for `held` ms kept to a moment of `moment` ms at the page's pace; else why not.
function beyondMoment(held, moment) {
    if (held <= moment)
        return "";
    var now = paceNow(), allowed = Math.round(moment * now / pace.best);
    return held <= allowed ? "" : "holds the page for " + held + " ms, beyond " + allowed + " ms at the page's pace (" +
        pace.calls + " trivial calls took " + now + " ms, " + pace.best + " ms at best)";
}

// The longest call of the script that prepare runs, as timed() measures them.
var prepared = { call: "", held: 0 };

// Calls `call` for a restoring script, and keeps it as prepared when it held the page the longest yet.
function timed(name, call) {
    var began = new Date().getTime();
    call();
    var held = new Date().getTime() - began;
    if (held > prepared.held)
        prepared = { call: name, held: held };
}

// Runs the script that restores the state to be tried, and gives a line when one of the calls that it times held the
// page for longer than a moment of waits[""] milliseconds. The page waits call by call, so a script of several calls
// may take longer as a whole.
function prepare(script, waits) {
    prepared = { call: "", held: 0 };
    // Each method adds a look at the pace, so that the best of the run is near the pace of an idle machine.
    if (waits)
        paceNow();
    eval(script);
    var beyond = waits ? beyondMoment(prepared.held, waits[""]) : "";
    return beyond ? "preparing: " + prepared.call + " " + beyond + "\n" : "";
}

// The method is an entry of listMethods. Gives the calls that failed; with `waits`, also those that held the page for
// longer than waits[name] milliseconds, or else beyond a moment of waits[""]. A dialog holds the page for the user,
// and is not counted.
function sweep(method, waits) {
    var name = method.split(":")[0], types = method.split(":")[1];
    var lists = argumentLists(types ? types.split(",") : []), failures = [];
    var limit = waits ? (name in waits ? waits[name] : waits[""]) : Infinity;
    var isPaced = waits && (limit == waits[""] || (waits.paced && name in waits.paced));
    for (var index = 0; index < lists.length; index++) {
        var v = lists[index].values;
        log("sweep " + name + lists[index].label);
        var began = new Date().getTime();
        var result = resultOf(control, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        var held = new Date().getTime() - began;
        if (result < 0)
            failures.push(name + lists[index].label + " gives 0x" + (result >>> 0).toString(16));
        var hadDialog = dialogTitles();
        var beyond = hadDialog ? "" : isPaced ? beyondMoment(held, limit) :
            held > limit ? "holds the page for " + held + " ms" : "";
        if (beyond)
            failures.push(name + lists[index].label + " " + beyond);
        if (waits && limit == waits[""] && !hadDialog && held > longest.held)
            longest = { call: name + lists[index].label, held: held };
        // Lets the windows paint what the call has left.
        sleep(0);
        // A dialog is slow to open, so it gets only a sample of many lists.
        if ((hadDialog || dialogTitles()) && lists.length > texts.length)
            index += numbers.length;
    }
    return failures.join("\n");
}
