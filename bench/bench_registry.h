#pragma once
// Each benchmark file registers its cases; bench_main.cpp calls these in the
// order the report should read: baselines, mesh stack, textures, files,
// preview frames.

namespace vorpel::bench {

void registerBaselineBenchmarks();
void registerMeshStackBenchmarks();
void registerTextureBenchmarks();
void registerFileBenchmarks();
void registerRenderBenchmarks();

}  // namespace vorpel::bench
