// Links between pages: a drawing's link to another drawing's scene leads, on
// the page, to that drawing's page when the call writes it or it stands there.
#pragma once

#include <string>
#include <vector>

// The link the page follows in place of link (UTF-8, as the drawing gives
// it), for the page written as pageName: "X.html" for a relative "X.wrl" or
// "X.txt" when that page, beside pageName, is one of callPages or already
// stands there; "" when the link stays as given (a scheme, a path from the
// top, a query or fragment, any other file).
std::string pageLinkOf(const std::string& link, const std::string& pageName,
                       const std::vector<std::string>& callPages);
