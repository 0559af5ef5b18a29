// Owning handles for the libcurl objects the probe uses, and the one-time global set-up.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace zev::curl {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TextCleanup {
    void operator()(char* text) const { curl_free(text); }
};

using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Multi = std::unique_ptr<CURLM, MultiCleanup>;
using Url = std::unique_ptr<CURLU, UrlCleanup>;
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;
using Text = std::unique_ptr<char, TextCleanup>;

// Runs curl_global_init exactly once per process, whichever thread gets here first.
void ensure_global_init();

}  // namespace zev::curl
