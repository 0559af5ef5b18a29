// The fixed identity of this build: one role, one product, one version.
#pragma once

#include <string_view>

#include "core/version.hpp"  // kVersion, configured by CMake

namespace zev {

inline constexpr std::string_view kAppId = "com.orvanto.gc";
inline constexpr std::string_view kProductName = "ZEV GC";
inline constexpr std::string_view kRoleKey = "gc";
inline constexpr std::string_view kDescription =
    "Aplicativo ZEV: a tela dos servidores ZEV (Playout, Ingest, GC, MAM) fora do navegador";
inline constexpr std::string_view kCompany = "orvanto";

// Name of the executable, also the application name reported to WebKit automation.
inline constexpr std::string_view kExecutableName = "zev-gc";

// The origin under which the embedded files are served, and the chooser page's address.
inline constexpr std::string_view kLocalScheme = "zev";
inline constexpr std::string_view kLocalOrigin = "zev://localhost";
inline constexpr std::string_view kLocalPage = "zev://localhost/index.html";

// The main window (sizes are logical pixels of the web view's inner area).
inline constexpr std::string_view kMainLabel = "principal";
inline constexpr std::string_view kFirstAddress = "index.html";
inline constexpr std::string_view kInitialTitle = "ZEV";
inline constexpr int kInnerWidth = 1600;
inline constexpr int kInnerHeight = 950;
inline constexpr int kMinInnerWidth = 1100;
inline constexpr int kMinInnerHeight = 700;

// Start failures: text on standard error and exit status.
inline constexpr std::string_view kBuildFailure = "o aplicativo ZEV não abriu";
inline constexpr std::string_view kSetupFailure = "Failed to setup app: ";
inline constexpr int kStartFailureStatus = 101;

}  // namespace zev
