#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

// The body of an http(s) URL, fetched whole into memory on the calling thread, which is never the page's. Nothing when
// the answer is not 200, the body is larger than `limit` (told by its length before any of it is read, or as it comes)
// or it is not all there by `limit` of time, or when asked to stop.
std::optional<std::string> KXFetchBounded(const std::wstring& url, uint64_t limit, std::chrono::milliseconds time,
                                          std::stop_token stop);
