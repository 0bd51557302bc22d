// What a window shows for a failed step of its engine: the failure's error
// described as any raised error is (with the current user action), and the
// server's reply added to the explanation.
#pragma once

#include "core/error.h"
#include "core/exception_logging.h"

// Logs the error (a trace report) and writes the description to the
// transcript. An error of domain 0 leaves the message empty.
ErrorDescription DescribeServerError(const TransferWindowError& failure);
