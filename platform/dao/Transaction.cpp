/*
 * Ends a SQLite transaction by commit or rollback and then lets go of the shared connection. No
 * BEGIN is issued here: the object takes over a connection whose inTransaction flag says that one
 * is running. Once a commit or rollback has run, the flag is cleared and m_connection is reset, so
 * the destructor's Rollback finds nothing left to undo.
 */
#include "Transaction.h"

#include "Connection.h"
#include "DaoErrors.h"

#include <sqlite3.h>

namespace dao {

Transaction::Transaction(std::shared_ptr<detail::Connection> connection)
    : m_connection(std::move(connection)) {}

Transaction::Transaction(Transaction&& other) noexcept
    : m_connection(std::move(other.m_connection)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    // Without this test, assigning an object to itself would roll back its own transaction.
    if (this != &other) {
        (void)Rollback();
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

Transaction::~Transaction() {
    (void)Rollback();
}

mor::Result<void> Transaction::CommitTrans() {
    if (!m_connection || m_connection->closed() || !m_connection->inTransaction) {
        return Fail(kErrClosed, "The transaction is closed.");
    }
    detail::Connection& c = *m_connection;
    // SQLite is back in autocommit mode when no transaction is open, so COMMIT would have nothing
    // to act on.
    if (sqlite3_get_autocommit(c.db) != 0) {
        // A failed write (disk full, I/O error) already rolled it back.
        c.inTransaction = false;
        c.KeepKeysAfterRollback();
        mor::Error error = Fail(kErrIo, "Read or write error on '" + c.PathText() +
                                            "': the transaction was rolled back.");
        m_connection.reset();
        return error;
    }
    const int rc = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        mor::Error error = c.Error(rc, "committing");
        // A failed COMMIT can leave the transaction open. The error is built first, because
        // ROLLBACK replaces the connection's last error.
        if (sqlite3_get_autocommit(c.db) == 0) {
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        c.inTransaction = false;
        c.KeepKeysAfterRollback();
        m_connection.reset();
        return error;
    }
    c.inTransaction = false;
    m_connection.reset();
    return mor::Ok();
}

mor::Result<void> Transaction::Rollback() {
    if (!m_connection) {
        return mor::Ok();
    }
    detail::Connection& c = *m_connection;
    mor::Result<void> result = mor::Ok();
    if (!c.closed() && c.inTransaction) {
        // The flag can still be set after SQLite rolled back by itself, and a second ROLLBACK
        // would then be an error.
        if (sqlite3_get_autocommit(c.db) == 0) {
            const int rc = sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                result = c.Error(rc, "rolling back");
            }
        }
        c.inTransaction = false;
        c.KeepKeysAfterRollback();
    }
    m_connection.reset();
    return result;
}

} // namespace dao
