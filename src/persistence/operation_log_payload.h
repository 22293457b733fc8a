#pragma once

#include "model/operation_log.h"

#include <QByteArray>

// The plain text the ledger seals for a log: the bytes `jsonBytes(log.toJson())` gives, written without
// the JSON writer wherever the log's texts allow. A large run seals thousands of logs at once, and the
// writer costs several microseconds for each.
QByteArray operationLogPayload(const OperationLog &log);
