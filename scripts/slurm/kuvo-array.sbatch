#!/bin/bash
# One task of a kuvo-batch job array: task K of N handles the list entries
# i with i mod N = K and writes kuvo-results-K-of-N.jsonl into the output
# folder. Submit it with scripts/slurm/kuvo-submit, which adds the --finish job.
#
#   sbatch --array=0-(N-1) kuvo-array.sbatch LIST OUTPUT JOBFILE [kuvo-batch options...]
#
# LIST: one picture (or folder) a line; OUTPUT: a folder every node sees;
# JOBFILE: a job file saved by the window ("-" for none). KUVO_BATCH names
# the program when it is not on PATH.
#SBATCH --job-name=kuvo-batch
#SBATCH --cpus-per-task=1
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "用法: sbatch --array=0-(N-1) kuvo-array.sbatch 列表 输出文件夹 任务文件 [kuvo-batch 选项...]" >&2
  exit 2
fi
list=$1 output=$2 jobfile=$3
shift 3
job=()
[ "$jobfile" = "-" ] || job=(--job "$jobfile")

exec "${KUVO_BATCH:-kuvo-batch}" --quiet -j "${SLURM_CPUS_PER_TASK:-1}" "${job[@]}" "$@" \
  --files-from "$list" -o "$output" --shard slurm
