// Which optional instruction sets the processor running the program has, asked once.
#pragma once

enum class ProcessorFeature {
  kSse41,  // four-lane 32-bit minimum and maximum, 64-bit lane products
  kAvx2,   // 256-bit integer arithmetic
};

bool ProcessorHas(ProcessorFeature feature);
