// The order in which WriteAllOrNothing puts its jobs in place, the same on
// every system: each replacement complete and synced first, then the devices
// written, then the replacements committed in order; a failed commit takes
// the ones before it back out. `Writer` is the system's writer of one job,
// with Create, Fill, WriteThrough, Commit, Undo and Release.
#pragma once

#include <string>
#include <vector>

#include "files/atomic_output.h"

namespace vexa {

template <typename Writer>
bool WriteInSequence(std::vector<OutputJob>& jobs, size_t& failedJob, std::string& reason) {
    std::vector<Writer> writers;
    writers.reserve(jobs.size());
    std::vector<size_t> writerJob;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].target.WritesThrough()) continue;
        Writer& writer = writers.emplace_back(jobs[i]);
        writerJob.push_back(i);
        if (!writer.Create(reason) || !writer.Fill(reason)) {
            failedJob = i;
            return false;
        }
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].target.WritesThrough()) continue;
        Writer direct(jobs[i]);
        if (!direct.WriteThrough(reason)) {
            failedJob = i;
            return false;
        }
    }
    for (size_t w = 0; w < writers.size(); ++w) {
        if (!writers[w].Commit(reason)) {
            for (size_t back = w; back > 0; --back) writers[back - 1].Undo();
            failedJob = writerJob[w];
            return false;
        }
    }
    for (Writer& writer : writers) writer.Release();
    return true;
}

}  // namespace vexa
