#pragma once
// A reference to a callable of one signature, for calls that take a lambda
// without being templates themselves: it refers to the callable without
// copying or allocating, so the callable must outlive the call it is passed
// to (a lambda written in the call does).

namespace vorpel {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
  public:
    template <typename Callable>
    FunctionRef(const Callable& callable)  // NOLINT: implicit, so that lambdas pass as they are
        : callable_(&callable), invoke_([](const void* object, Args... args) -> Result {
              return (*static_cast<const Callable*>(object))(args...);
          }) {}

    Result operator()(Args... args) const { return invoke_(callable_, args...); }

  private:
    const void* callable_;
    Result (*invoke_)(const void*, Args...);
};

}  // namespace vorpel
