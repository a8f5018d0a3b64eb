// The asynchronous executor: tasks that run one function at a time, each on a thread of its own.
#pragma once

#include "kxbase/KXSignal.h"

class IASYNCExecTask;

// Counted; both return the new count. The last KX_AsyncUninit destroys the tasks that are left.
int KX_AsyncInit();
int KX_AsyncUninit();

// kWrongState, and null, without the executor.
int KX_AsyncCreateTask(IASYNCExecTask*& task);
// Calls function(context, task, KXEvent::AsyncCall, task, context) once. kWrongState while an earlier call has not
// yet started.
int KX_AsyncExec(IASYNCExecTask* task, void* context, KXSignalCallback function);
// A pending or running call finishes first. With `now` the caller waits for that; otherwise, and always from the
// task's own function, the executor's thread does.
int KX_AsyncDestroyTask(IASYNCExecTask* task, bool now);
// The tasks that exist, with those whose destruction has not finished.
int KX_AsyncGetTaskCount();
