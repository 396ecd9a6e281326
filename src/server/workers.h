// The verification workers. The game is one set of globals, so each worker
// is a process of its own (this program started again with --worker): it
// takes the oldest queued run from the store, plays it on a fresh game,
// records the verdict, and takes the next. Workers share nothing but the
// store; several servers' workers can share one PostgreSQL.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "server/verifier.h"

struct WorkerSettings {
  std::string db;
  std::string name;  // recorded with each verdict
  VerifyRules rules;
  int idleMs = 50;   // how long an idle worker waits before it looks again
  // Holds the id of the run the worker plays while it plays it, so that
  // the server knows which run a worker that died was on ("": none).
  std::string runFile;
};

// The run a worker's run file names, or 0; the file is emptied.
int64_t TakeWorkerRun(const std::string& runFile);

// The worker process's whole life; returns its exit status. It ends when
// asked (SIGTERM, SIGINT), after the run under way, and when the server
// that started it ends.
int WorkerMain(const WorkerSettings& settings);

// Starts one worker process: this program, with the arguments that make it
// one. Returns its id, or -1.
pid_t SpawnWorker(const std::vector<std::string>& arguments);

// The signals that stop the server and its workers: SIGTERM, SIGINT, SIGHUP.
sigset_t StopSignals();

// The arguments of a worker's command line.
std::vector<std::string> WorkerArguments(const WorkerSettings& settings);
