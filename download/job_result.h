// What a download job came to: one value from the transfer that fetches it to the
// flow that tells the user.
#pragma once
#include <utility>

#include "download/messages.h"
#include "sys/held_file.h"

namespace download {

enum class JobOutcome { Downloaded, Failed, Cancelled };

struct JobResult {
    JobOutcome outcome = JobOutcome::Failed;
    Report report;         // Failed: what to tell
    sys::SharedHold held;  // Downloaded: the file as checked, kept from others until it is started
};

inline JobResult JobFailed(Report report) {
    return {JobOutcome::Failed, std::move(report), nullptr};
}

}  // namespace download
