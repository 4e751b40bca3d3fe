// Calls and answers for the tests of the dispatcher and the command table.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "lib/channel.h"

namespace vintra::testing_support {

// Collects the one answer of a call; counts answers to catch a second one.
struct Answer {
  std::promise<Reply> promise;
  std::shared_ptr<int> count = std::make_shared<int>(0);
  ReplyHandle handle() {
    return [this, count = count](Reply reply) {
      if (++*count == 1) promise.set_value(std::move(reply));
    };
  }
  Reply wait() {
    auto future = promise.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
  }
};

inline Request call(std::string command, std::string body = "{}", std::string window = "main") {
  Request request;
  request.command = std::move(command);
  request.window_label = std::move(window);
  request.body = std::move(body);
  return request;
}

}  // namespace vintra::testing_support
