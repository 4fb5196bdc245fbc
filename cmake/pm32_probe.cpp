// Configure-time probe of the 32-bit run time (cmake/dos32.cmake): the C++
// library's containers, compiled as the kit's 32-bit programs are, may call
// only those of the library's internal functions that src/dosrt/pm32/cxx.cpp
// provides.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

int vx_pm32_probe(int n, const char* s, std::function<int(int)> f) {
    std::string a(s);
    a += std::string(n, 'x');
    a = a.substr(1, 3) + a.substr(n);
    a.insert(0, "ab").replace(1, 2, "c");
    std::vector<std::string> v;
    v.push_back(a);
    v.resize(n);
    std::sort(v.begin(), v.end());
    std::optional<int> o;
    if (n > 2) o = n;
    auto p = std::make_unique<int[]>(n);
    std::string_view sv(a);
    return int(v.at(1).size() + sv.substr(2).find('c') + a.compare(s)) + o.value() + p[0] +
           f(n) + int(a.at(2));
}
