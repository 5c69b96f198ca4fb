#pragma once

class IThreadParallelizerWorker
{
public:
    // Called on several threads at once; `threadIndex` tells them apart, counting from 0.
    virtual void ProcessIteration(int index, int threadIndex) = 0;

protected:
    ~IThreadParallelizerWorker() = default;
};

// A loop spread over several threads, of which the caller is one.
class CThreadParallelizer
{
public:
    explicit CThreadParallelizer(int maximumThreads, bool flag = false);

    // Processes every index from `first` to `last`, both included, exactly once, and returns when all are done.
    void Process(IThreadParallelizerWorker* worker, int first, int last, int priority = 0);

private:
    int m_nMaximumThreads;
};
