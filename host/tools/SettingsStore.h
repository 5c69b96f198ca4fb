#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// The user's database of settings, one table: settings(all_users, key, name, value).
// Any number of threads and processes may use it at once.
class SettingsStore
{
public:
    struct Binary
    {
        std::string_view bytes;
    };

    using Parameter = std::variant<int, std::string_view, Binary>;
    using RowHandler = std::function<void(sqlite3_stmt*)>;

    ~SettingsStore();

    // Creates the database when there is none. Cheap once it has succeeded.
    bool Open();

    // Runs one statement as one transaction. A failure is logged.
    bool Execute(const char* sql, std::initializer_list<Parameter> parameters, const RowHandler& onRow = {});

private:
    bool Fail() const;

    std::mutex m_Mutex;
    sqlite3* m_pDatabase = nullptr;
};
