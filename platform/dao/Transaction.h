#pragma once
// One transaction on a database's connection: rolled back unless committed.

#include "platform/base/Result.h"

#include <memory>

namespace dao {

namespace detail {
class Connection;
}

class Transaction {
public:
    Transaction() = default;
    explicit Transaction(std::shared_ptr<detail::Connection> connection);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    ~Transaction();

    mor::Result<void> CommitTrans();
    // Undoes the transaction's changes; an error when the file refused the rollback.
    mor::Result<void> Rollback();

private:
    std::shared_ptr<detail::Connection> m_connection;
};

} // namespace dao
