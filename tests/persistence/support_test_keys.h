#pragma once

#include "persistence/persistence_error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Stand-in sealing and path keys for store tests: a box names the key it was sealed under, opening it
// under another key fails as authentication would, and the key can be made unavailable for a while.
class TestKeys {
public:
    using Seal = std::function<zavik::Persisted<QByteArray>(const QByteArray &)>;
    using PathKey = std::function<zavik::Persisted<QByteArray>(const QString &)>;

    void use(char key) { *m_key = key; }
    void makeUnavailable() { *m_key = 0; }

    Seal encrypt() const;
    Seal decrypt() const;
    PathKey hmac() const;
    // The key of `path` as the store computes it under `key`.
    static QByteArray pathKey(const QString &path, char key = 1);

private:
    std::shared_ptr<char> m_key = std::make_shared<char>(1);
};
