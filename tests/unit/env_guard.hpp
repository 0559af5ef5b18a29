// Sets and unsets environment variables for one test and puts the old values back.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zev::testing {

class EnvGuard {
  public:
    // Starts by unsetting every proxy variable, so that the machine's own settings do not
    // leak into a test.
    EnvGuard() {
        for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy",
                                 "HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"}) {
            unset(name);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                put(name, *value);
            } else {
                remove(name);
            }
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // On Windows, names ignore case and an empty value unsets the variable.
    void set(const std::string& name, const std::string& value) {
        remember(name);
        put(name, value);
    }
    void unset(const std::string& name) {
        remember(name);
        remove(name);
    }

  private:
#ifdef _WIN32
    static void put(const std::string& name, const std::string& value) {
        ::_putenv_s(name.c_str(), value.c_str());
    }
    static void remove(const std::string& name) {
        ::_putenv_s(name.c_str(), "");
    }
#else
    static void put(const std::string& name, const std::string& value) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    static void remove(const std::string& name) {
        ::unsetenv(name.c_str());
    }
#endif

    void remember(const std::string& name) {
        if (saved_.count(name) != 0) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace zev::testing
