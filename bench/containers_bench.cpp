// Typed vectors and hash tables beside the standard containers, same sizes, same run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/vector.h"

namespace {

constexpr int32_t N = 100000;

// Keys spread like ids, not consecutive, so neither table gets an easy pattern.
int32_t key_of(int32_t i) {
    return static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u >> 1);
}

// Both sides build a fresh vector each pass from the same heap. The C library
// normally hands a freed block of this size back to the kernel, so every pass
// would fault its pages in again and the figure would be the kernel's; with
// trimming and mapping of large blocks off, both sides reuse their memory.
const bool keep_freed_memory = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

void BM_VectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        int32_t* v = nullptr;
        V_NEW(v);
        for (int32_t i = 0; i < N; i++) v_append(v, i);
        benchmark::DoNotOptimize(v);
        v_free(v);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_VectorAppend);

void BM_StdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < N; i++) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_StdVectorAppend);

// Reading every element by index, the length asked in the loop's test as
// callers write it.
void BM_VectorIndexedRead(benchmark::State& state) {
    int32_t* v = nullptr;
    V_NEW(v);
    for (int32_t i = 0; i < N; i++) v_append(v, key_of(i));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < array_length(v); i++) sum += static_cast<uint32_t>(v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
    v_free(v);
}
BENCHMARK(BM_VectorIndexedRead);

void BM_StdVectorIndexedRead(benchmark::State& state) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < N; i++) v.push_back(key_of(i));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t i = 0; i < v.size(); i++) sum += static_cast<uint32_t>(v[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N);
}
BENCHMARK(BM_StdVectorIndexedRead);

void BM_HashTableSetGet(benchmark::State& state) {
    for (auto _ : state) {
        HASHTABLE t;
        t.CONSTRUCT(4096);
        for (int32_t i = 0; i < N; i++) t.SET(key_of(i), i);
        int64_t sum = 0;
        for (int32_t i = 0; i < N; i++) sum += t.GET_INT(key_of(i), 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N * 2);
}
BENCHMARK(BM_HashTableSetGet)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMapSetGet(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<int32_t, int32_t> t;
        for (int32_t i = 0; i < N; i++) t[key_of(i)] = i;
        int64_t sum = 0;
        for (int32_t i = 0; i < N; i++) {
            auto it = t.find(key_of(i));
            sum += it == t.end() ? 0 : it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * N * 2);
}
BENCHMARK(BM_StdUnorderedMapSetGet)->Unit(benchmark::kMillisecond);

}  // namespace
