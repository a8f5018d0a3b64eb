// The script behind test::Page: evaluates each line of its input, and answers with one line. Both are URI-encoded.
var events = [];

// From now on the control's events are noted in `events`, as PREFIX + "Name(first,second)".
function record(source, prefix) {
    on("*", function (name) {
        var values = [];
        for (var i = 1; i < arguments.length; i++)
            values.push(arguments[i]);
        events.push((prefix || "") + name + "(" + values.join(",") + ")");
    }, source);
    return source;
}

function pageAnswer(kind, text) {
    // Another thread of the control may be in the middle of a long log line.
    log("\n@page " + kind + " " + encodeURIComponent(text));
}

record(control);
pageAnswer("value", "ready");

// At the top level, so that what a line declares is there for the next.
for (var pageLine = readLine(); pageLine; pageLine = readLine()) {
    try {
        var pageValue = eval(decodeURIComponent(pageLine));
        pageAnswer("value", pageValue === undefined ? "" : typeof pageValue == "object" && pageValue &&
            !(pageValue instanceof Array) ? "[object]" : String(pageValue));
    } catch (error) {
        pageAnswer("error", "0x" + (error.number >>> 0).toString(16) + " " + (error.message || error));
    }
    pageValue = undefined;
}
